#pragma once
// One bundle of the update run brought into the local resource folder; RunInpack copies a bundle out of
// the application package (the bundle loader uses it to restore missing default bundles).
#include <string>

#include "engine/routine/Routine.h"
#include "foundation/Callback.h"

class DownLoadTask {
 public:
  // Reads the bundle from the package ("jar:file://" URL) and LZMA-decodes it into the local resource
  // folder under its name; `completion` gets the bundle name on success only. A name that is unfit for
  // a path is refused (logged) without reading anything.
  static engine::Routine RunInpack(std::string bundle, Vantor::Callback<const std::string&> completion);
};
