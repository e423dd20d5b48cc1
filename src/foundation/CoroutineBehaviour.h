#pragma once
// Throw-away component that runs one routine and removes itself when the routine ends.
#include "engine/core/Behaviour.h"
#include "foundation/Callback.h"

namespace Vantor {

class CoroutineBehaviour : public engine::Behaviour {
 public:
  void Run(engine::Routine routine);
  void Run(const EnumeratorDelegate& factory);

 private:
  engine::Routine RunInternal(engine::Routine routine);
};

}  // namespace Vantor
