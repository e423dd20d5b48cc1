#pragma once
// The empty host component of the guide root "GuideBehaviour": the guide engine's routines run on it, so they
// end with the root.
#include "engine/core/Behaviour.h"

namespace Guide {

class GuideBehaviour : public engine::Behaviour {
 public:
  GuideBehaviour() = default;
  ~GuideBehaviour() override = default;
};

}  // namespace Guide
