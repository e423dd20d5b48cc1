/*
 * Advances a ring radius each update and passes it to the effect material, wrapping to zero just
 * past the range.
 */
#include "world_map/TerrainScreen_Scanner.h"

#include <algorithm>

#include "engine/core/Time.h"

void TerrainScreen_Scanner::SetColor(const engine::Color& color) {
  if (mat) mat->SetColor("_LeadColor", color);
}

void TerrainScreen_Scanner::Show() {
  SetEnabled(true);
  ringRadius_ = 0.0f;
  if (mat) mat->SetFloat("_ScanRange", 0.0f);
  SetColor(engine::Color(0, 1, 0, 1));
}

void TerrainScreen_Scanner::Hide() { SetEnabled(false); }

void TerrainScreen_Scanner::SetScanData(float range, float x, float z) {
  scanRange = range;
  // A range of 3 gives speed 2; ranges up to 1.5 stay at 1, and those from 4.2 at 2.8.
  ringSpeed_ = std::clamp(range / 1.5f, 1.0f, 2.8f);
  if (mat) {
    mat->SetFloat("_ScanX", x);
    mat->SetFloat("_ScanZ", z);
  }
}

void TerrainScreen_Scanner::Update() {
  ringRadius_ += engine::Time::deltaTime() * ringSpeed_;
  if (ringRadius_ > scanRange + 0.1f) ringRadius_ = 0.0f;
  if (mat) mat->SetFloat("_ScanRange", ringRadius_);
}
