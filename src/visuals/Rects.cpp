/*
 * Emits an item's strip triangles and ties its lifetime to the group holding it.
 */
#include "visuals/Rects.h"

#include "visuals/RectsGroup.h"

// Only the Rects part is left here, so RemoveItem must not call the pure virtual Segments.
Rects::~Rects() {
  if (joined_ != nullptr) joined_->RemoveItem(this);
}

void Rects::AddTriangles(std::vector<int32_t>& triangles) {
  int32_t s = StartIndex();
  for (int i = 0, n = Segments(); i < n; ++i, s += 2) {
    triangles.insert(triangles.end(), {s, s + 2, s + 1, s + 1, s + 2, s + 3});
  }
}

void Rects::SetInGroup(bool inGroup, RectsGroup* group) {
  if (inGroup == IsInGroup() || group == nullptr) return;
  if (inGroup) {
    group->AddItem(this);
  } else {
    group->RemoveItem(this);
  }
}
