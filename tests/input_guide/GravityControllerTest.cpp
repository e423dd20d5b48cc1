/*
 * Checks a component that shifts its object against the tilt of the device. Tilt feeds one
 * gyroscope attitude and runs one frame, so a call stands for one reading. The component takes the
 * change since the previous frame, ignores changes below its range, scales the rest by the span of
 * the bounds over its section, and clamps the result. A test therefore runs a first frame for the
 * start before it tilts, and the order of the tilts matters.
 */
#include "input_guide/GravityController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/math/Quaternion.h"
#include "input_guide/InputGuideComponents.h"
#include "support/EngineTest.h"

namespace {

using engine::InputFeed;
using engine::Quaternion;

class GravityControllerTest : public vtest::EngineTest {
 protected:
  // The object gets a parent and a depth of 5 so that the tests see local coordinates and can tell
  // that z is left alone. The bounds span 20 in x and 8 in y, which the expected distances build
  // on.
  void SetUp() override {
    EngineTest::SetUp();
    engine::GameObject* parent = engine::GameObject::Create("Background");
    engine::GameObject* go = engine::GameObject::Create("Layer");
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition({0, 0, 5});
    controller = go->AddComponent<GravityController>();
    controller->minX = -10;
    controller->maxX = 10;
    controller->minY = -4;
    controller->maxY = 4;
  }
  // An attitude whose readings are x = qy and y = -qx.
  static void Tilt(float readingX, float readingY) {
    // Chooses w so that the four squares add up to 1, as a rotation needs; the max keeps the root
    // from going negative through rounding or large readings.
    const float w = std::sqrt(std::max(0.0f, 1.0f - readingX * readingX - readingY * readingY));
    InputFeed::SetGyroAttitude(Quaternion(-readingY, readingX, 0, w));
    Frames(1);
  }
  engine::Vector3 Local() const { return controller->transform()->localPosition(); }

  GravityController* controller = nullptr;
};

TEST_F(GravityControllerTest, StartSwitchesTheGyroscopeOn) {
  // Adding the component is not enough: the gyroscope comes on with the start, which runs in the
  // first frame.
  EXPECT_FALSE(engine::Input::gyro().enabled());
  Frames(1);
  EXPECT_TRUE(engine::Input::gyro().enabled());
  EXPECT_FLOAT_EQ(controller->range, 0.01f);
  EXPECT_FLOAT_EQ(controller->section, 0.3f);
}

TEST_F(GravityControllerTest, TheObjectMovesAgainstTheTiltWithinItsBounds) {
  Frames(1);
  Tilt(0.15f, 0);  // 20 / 0.3 per unit of reading: 0.15 moves 10 to the left
  EXPECT_NEAR(Local().x, -10.0f, 1e-3f);
  EXPECT_FLOAT_EQ(Local().z, 5.0f);
  Tilt(0.155f, 0);  // below `range`: nothing
  EXPECT_NEAR(Local().x, -10.0f, 1e-3f);
  Tilt(0.30f, 0);  // would pass minX
  EXPECT_FLOAT_EQ(Local().x, -10.0f);
  Tilt(0.27f, 0.03f);  // 0.03 back: +2; y: 0.03 * 8 / 0.3 = 0.8 down
  EXPECT_NEAR(Local().x, -8.0f, 1e-3f);
  EXPECT_NEAR(Local().y, -0.8f, 1e-3f);
}

TEST_F(GravityControllerTest, SlowTiltsNeverMoveAndAPositionOutsideIsPulledIn) {
  Frames(1);
  for (int i = 1; i <= 20; ++i) Tilt(0.005f * static_cast<float>(i), 0);  // 0.005 per frame
  // The reading changed by 0.1 in total, which in one step would be a move of about 6.7. Since the
  // comparison is with the frame before, and not with the last reading that caused a move, small
  // changes never add up.
  EXPECT_FLOAT_EQ(Local().x, 0.0f);
  controller->transform()->SetLocalPosition({50, -50, 5});
  // The x reading falls from 0.1 to 0.08, a change of 0.02 that exceeds the range. The step itself
  // is small; it is the clamp after it that brings 50 to 10 and -50 to -4.
  Tilt(0.08f, -0.02f);
  EXPECT_FLOAT_EQ(Local().x, 10.0f);
  EXPECT_FLOAT_EQ(Local().y, -4.0f);
}

// A section of 0 (or no number) from a template would make the step infinite or NaN: nothing moves.
TEST_F(GravityControllerTest, ASectionThatIsNotPositiveMovesNothing) {
  for (const float section : {0.0f, -1.0f, std::nanf("")}) {
    controller->section = section;
    controller->minX = controller->maxX = 3;  // a span of 0 over a section of 0 is 0 / 0
    // x = 1 lies outside the bounds 3 to 3, so an unchanged position shows that the clamp is
    // skipped along with the step.
    controller->transform()->SetLocalPosition({1, 1, 5});
    Frames(1);
    Tilt(0.2f, -0.2f);
    Tilt(0.0f, 0.0f);
    EXPECT_EQ(Local(), engine::Vector3(1, 1, 5)) << section;
  }
}

TEST_F(GravityControllerTest, ClampValueTakesMaxThenMin) {
  EXPECT_FLOAT_EQ(GravityController::ClampValue(11, 10, -10), 10);
  EXPECT_FLOAT_EQ(GravityController::ClampValue(-11, 10, -10), -10);
  EXPECT_FLOAT_EQ(GravityController::ClampValue(3, 10, -10), 3);
  // 0 is above the maximum of -1, which is returned before the minimum of 1 is looked at.
  EXPECT_FLOAT_EQ(GravityController::ClampValue(0, -1, 1), -1);  // max wins when the bounds cross
}

TEST_F(GravityControllerTest, ScenesNameItAndSetItsBounds) {
  RegisterInputGuideComponents();
  auto made = engine::ComponentRegistry::Create("GravityController");
  auto* read = dynamic_cast<GravityController*>(made.get());
  ASSERT_NE(read, nullptr);
  // The keys are the field names as saved in a scene; range is left out on purpose to see its
  // default survive.
  const nlohmann::json fields = {{"maxX", 3}, {"minX", -3}, {"maxY", 2}, {"minY", -1}, {"section", 0.5}};
  read->ReadSavedFields(engine::SavedFields(fields, nullptr, "test"));
  EXPECT_FLOAT_EQ(read->maxX, 3);
  EXPECT_FLOAT_EQ(read->minX, -3);
  EXPECT_FLOAT_EQ(read->maxY, 2);
  EXPECT_FLOAT_EQ(read->minY, -1);
  EXPECT_FLOAT_EQ(read->section, 0.5f);
  EXPECT_FLOAT_EQ(read->range, 0.01f);  // not saved: the default
}

}  // namespace
