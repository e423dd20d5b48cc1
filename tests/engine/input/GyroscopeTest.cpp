/*
 * Feeds gyroscope readings through InputFeed and checks when Input::gyro() shows them. Two
 * conditions gate a reading: a Frame() must have run since it was fed, and the gyroscope must be
 * switched on.
 */
#include <gtest/gtest.h>

#include "InputTestSupport.h"

using namespace engine;

namespace {

class GyroscopeTest : public vtest::InputTest {};

TEST_F(GyroscopeTest, ReadingsArriveWithTheNextFrameAndOnlyWhileSwitchedOn) {
  const Quaternion tilt = Quaternion::Euler(10, 20, 0);
  InputFeed::SetGyroAttitude(tilt);
  InputFeed::SetGyroRotationRate({1, 2, 3});
  InputFeed::SetGyroGravity({0, -1, 0});
  InputFeed::SetGyroUserAcceleration({0.5f, 0, 0});
  Frame();
  Gyroscope& gyro = Input::gyro();
  EXPECT_FALSE(gyro.enabled());
  EXPECT_EQ(gyro.attitude(), Quaternion::identity) << "a switched-off gyroscope reports nothing";
  EXPECT_EQ(gyro.rotationRate(), Vector3::zero);

  // No Frame() runs between switching on and reading, so the values the earlier frame took in
  // while the gyroscope was off must appear at once.
  gyro.SetEnabled(true);
  EXPECT_EQ(gyro.attitude(), tilt);
  EXPECT_EQ(gyro.rotationRate(), Vector3(1, 2, 3));
  EXPECT_EQ(gyro.gravity(), Vector3(0, -1, 0));
  EXPECT_EQ(gyro.userAcceleration(), Vector3(0.5f, 0, 0));

  const Quaternion next = Quaternion::Euler(0, -30, 5);
  InputFeed::SetGyroAttitude(next);
  EXPECT_EQ(gyro.attitude(), tilt) << "a new reading waits for the next frame";
  Frame();
  EXPECT_EQ(gyro.attitude(), next);
  Frame();
  EXPECT_EQ(gyro.attitude(), next) << "the reading holds until the next one";
}

}  // namespace
