/*
 * Runs a routine inside a second one that awaits its end and then destroys this component; an
 * empty factory starts nothing.
 */
#include "foundation/CoroutineBehaviour.h"

#include "engine/core/Object.h"

namespace Vantor {

void CoroutineBehaviour::Run(engine::Routine routine) { StartCoroutine(RunInternal(std::move(routine))); }

void CoroutineBehaviour::Run(const EnumeratorDelegate& factory) {
  if (factory) Run(factory());
}

engine::Routine CoroutineBehaviour::RunInternal(engine::Routine routine) {
  co_await std::move(routine);
  engine::Object::Destroy(this);
}

}  // namespace Vantor
