/*
 * Draws random points inside the area and reads its half extents from the saved fields.
 */
#include "tower_defence/TDMapArea.h"

#include "engine/assets/SavedFields.h"
#include "engine/core/Transform.h"
#include "tower_defence/TDTerrainUtils.h"

engine::Vector3 TDMapArea::RandomPos() const {
  const engine::Vector3 p = transform()->position();
  const float u = TDTerrainUtils::Random(-1.0f, 1.0f);
  const float v = TDTerrainUtils::Random(-1.0f, 1.0f);
  // With the centre at x = 10 and _x = 2, a u of -0.5 gives 9.
  return engine::Vector3(p.x + u * _x, 0, p.z + v * _z);
}

void TDMapArea::ReadSavedFields(const engine::SavedFields& fields) {
  _x = fields.GetFloat("_x", _x);
  _z = fields.GetFloat("_z", _z);
}
