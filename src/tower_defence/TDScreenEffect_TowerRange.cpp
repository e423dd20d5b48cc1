/*
 * Animates a range circle by writing a growing radius to the effect's material; Show sets the
 * target and Update moves towards it.
 */
#include "tower_defence/TDScreenEffect_TowerRange.h"

#include <algorithm>

#include "engine/assets/SavedFields.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"

void TDScreenEffect_TowerRange::Show(float range, const engine::Vector3& center) {
  SetEnabled(true);
  currentRange = 0;
  targetRange = range;
  if (mat != nullptr) {
    // Written at once, so the old radius is not drawn before the next Update.
    mat->SetFloat("_ScanRange", 0);
    mat->SetVector("_CenterPos", engine::Vector4(center.x, center.y, center.z, 0));
  }
}

void TDScreenEffect_TowerRange::Hide() { SetEnabled(false); }

void TDScreenEffect_TowerRange::SetColor(const engine::Color& color) {
  if (mat != nullptr) mat->SetColor("_LeadColor", color);
}

void TDScreenEffect_TowerRange::Update() {
  if (currentRange < targetRange) {
    // The min stops the growth exactly at the target: at speed 8 with half-second ticks, a range
    // of 10 goes 4, 8, 10.
    currentRange = std::min(targetRange, currentRange + speed * engine::Time::deltaTime());
    if (mat != nullptr) mat->SetFloat("_ScanRange", currentRange);
  }
}

void TDScreenEffect_TowerRange::ReadSavedFields(const engine::SavedFields& fields) {
  ScreenDepthEffect::ReadSavedFields(fields);
  speed = fields.GetFloat("speed", speed);
}
