/*
 * Turns the change in gyroscope attitude between two frames into a clamped shift of the object's
 * local position. Start enables the sensor that Update reads.
 */
#include "input_guide/GravityController.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

// max comes before min, unlike in std::clamp.
float GravityController::ClampValue(float value, float max, float min) {
  if (value > max) return max;
  if (value < min) return min;
  return value;
}

void GravityController::Start() { engine::Input::gyro().SetEnabled(true); }

void GravityController::Update() {
  const engine::Quaternion attitude = engine::Input::gyro().attitude();
  // With both axes held to -1..1, one frame's change is at most 2.
  const engine::Vector3 reading(std::clamp(attitude.y, -1.0f, 1.0f), std::clamp(-attitude.x, -1.0f, 1.0f), 0.0f);
  engine::Transform* t = transform();
  if (!(section > 0.0f)) {
    // Keeping the reading current avoids a jump if section later becomes positive.
    lastReading_ = reading;
    return;
  }
  engine::Vector3 position = t->localPosition();
  if (std::fabs(lastReading_.x - reading.x) >= range) {
    // With limits -30 and 30 and section 0.3 the step is 200, so a change of 0.05 moves the object
    // by -10.
    stepX_ = (maxX - minX) / section;
    position.x = ClampValue(position.x - (reading.x - lastReading_.x) * stepX_, maxX, minX);
  }
  if (std::fabs(lastReading_.y - reading.y) >= range) {
    stepY_ = (maxY - minY) / section;
    position.y = ClampValue(position.y - (reading.y - lastReading_.y) * stepY_, maxY, minY);
  }
  t->SetLocalPosition(position);
  // Stored even when nothing moved, so changes below range do not add up over frames.
  lastReading_ = reading;
}

void GravityController::ReadSavedFields(const engine::SavedFields& fields) {
  Behaviour::ReadSavedFields(fields);
  maxX = fields.GetFloat("maxX", maxX);
  minX = fields.GetFloat("minX", minX);
  maxY = fields.GetFloat("maxY", maxY);
  minY = fields.GetFloat("minY", minY);
  range = fields.GetFloat("range", range);
  section = fields.GetFloat("section", section);
}
