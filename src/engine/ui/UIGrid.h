#pragma once
// Lays its children out in cells of a fixed size, in rows or columns.
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {

class Transform;

class UIGrid : public Behaviour {
 public:
  // Horizontal fills rows left to right (maxPerLine per row), Vertical fills columns top to bottom.
  enum class Arrangement : uint8_t { Horizontal, Vertical };
  enum class Sorting : uint8_t { None, Alphabetic };

  Arrangement arrangement = Arrangement::Horizontal;
  Sorting sorting = Sorting::None;
  float cellWidth = 200.0f;
  float cellHeight = 200.0f;
  // Cells per row or column; 0: a single line.
  int maxPerLine = 0;
  // Inactive children take no cell and are left out of the child list.
  bool hideInactive = true;
  // Set to lay the children out in the next frame.
  bool repositionNow = false;

  // The children the grid lays out, in cell order.
  std::vector<Transform*> GetChildList() const;
  // Places every listed child at its cell now (local positions; the first cell at the origin,
  // rows going down).
  void Reposition();

  void Start() override;
  void Update() override;
  // Fields: "arrangement" (0, 1), "sorting" (0 none, 1 alphabetic), "cellWidth", "cellHeight",
  // "maxPerLine", "hideInactive".
  void ReadSavedFields(const SavedFields& fields) override;
};

}  // namespace engine
