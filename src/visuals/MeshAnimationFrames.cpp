/*
 * Checks a frame index before handing out its shared mesh.
 */
#include "visuals/MeshAnimationFrames.h"

std::shared_ptr<engine::Mesh> MeshAnimationFrames::Item(int index) const {
  if (index < 0 || index >= Length()) return nullptr;
  return _frames[static_cast<size_t>(index)];
}
