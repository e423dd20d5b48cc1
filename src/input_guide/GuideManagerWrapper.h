#pragma once
// The scripts' door to the guide engine. A restart of the client drops the facade, so that no handler of
// the old Lua state stays attached to the engine.
#include <memory>

class GuideManagerWrapper {
 public:
  // When a facade exists: logs "clean GuideManagerWrapper", detaches its handlers from the guide engine and
  // forgets it. A second call does nothing.
  static void DestroyAll();

 private:
  static inline std::unique_ptr<GuideManagerWrapper> instance;
};
