/*
 * Places the children of its transform in fixed-size cells by writing their local positions.
 * Reposition takes them from GetChildList, which filters and optionally sorts them; it runs at
 * Start and then in an Update that finds repositionNow set.
 */
#include "engine/ui/UIGrid.h"

#include <algorithm>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

std::vector<Transform*> UIGrid::GetChildList() const {
  std::vector<Transform*> list;
  const Transform* own = transform();
  if (own == nullptr) return list;
  for (Transform* child : own->children()) {
    if (!child->IsAlive()) continue;
    if (hideInactive && !child->gameObject()->activeSelf()) continue;
    list.push_back(child);
  }
  if (sorting == Sorting::Alphabetic) {
    // Names compare character by character, so "Item10" comes before "Item2"; equal names keep
    // their child order.
    std::stable_sort(list.begin(), list.end(), [](const Transform* a, const Transform* b) {
      return a->gameObject()->name() < b->gameObject()->name();
    });
  }
  return list;
}

void UIGrid::Reposition() {
  repositionNow = false;
  const std::vector<Transform*> list = GetChildList();
  int x = 0;
  int y = 0;
  for (Transform* child : list) {
    // The child's own z is kept; only x and y belong to the grid.
    const float z = child->localPosition().z;
    child->SetLocalPosition(arrangement == Arrangement::Horizontal ? Vector3(cellWidth * x, -cellHeight * y, z)
                                                                   : Vector3(cellWidth * y, -cellHeight * x, z));
    // x counts cells along a line and y counts lines. With maxPerLine 3 the fourth child has x 0,
    // y 1: (0, -cellHeight) when Horizontal, (cellWidth, 0) when Vertical.
    if (++x >= maxPerLine && maxPerLine > 0) {
      x = 0;
      ++y;
    }
  }
}

void UIGrid::Start() { Reposition(); }

void UIGrid::Update() {
  if (repositionNow) Reposition();
}

void UIGrid::ReadSavedFields(const SavedFields& fields) {
  const int a = fields.GetInt("arrangement", static_cast<int>(arrangement));
  // A number outside the enum leaves the current value in place.
  if (a == 0 || a == 1) arrangement = static_cast<Arrangement>(a);
  const int s = fields.GetInt("sorting", static_cast<int>(sorting));
  if (s == 0 || s == 1) sorting = static_cast<Sorting>(s);
  cellWidth = fields.GetFloat("cellWidth", cellWidth);
  cellHeight = fields.GetFloat("cellHeight", cellHeight);
  maxPerLine = fields.GetInt("maxPerLine", maxPerLine);
  hideInactive = fields.GetBool("hideInactive", hideInactive);
}

}  // namespace engine
