/*
 * Checks conversion between float Color and byte Color32, and blending of bytes. The two round
 * differently: conversion goes to the nearest byte, while Lerp drops the fraction.
 */
#include "engine/math/Color32.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MathTestSupport.h"

using engine::Color;
using engine::Color32;

namespace {

TEST(Color32, FromColorClampsScalesAndRounds) {
  struct Case {
    float in;
    uint8_t out;
  };
  const Case cases[] = {
      {0.0f, 0},  {1.0f, 255}, {0.5f, 128},  // 127.5 rounds to the even 128
      {0.2f, 51}, {-0.3f, 0},  {7.0f, 255}, {std::nanf(""), 0},
  };
  // Each input goes through red and alpha in turn, so alpha must follow the same rule. NaN has to
  // end up as 0.
  for (const Case& c : cases) {
    EXPECT_EQ(Color32(Color(c.in, 0, 0, 1)).r, c.out) << c.in;
    EXPECT_EQ(Color32(Color(0, 0, 0, c.in)).a, c.out) << c.in;
  }
  EXPECT_EQ(Color32(Color::white), Color32(255, 255, 255, 255));
  EXPECT_EQ(Color32(Color(0.2f, 0.4f, 0.6f, 0.8f)), Color32(51, 102, 153, 204));
}

TEST(Color32, ToColorAndBackIsLossless) {
  // Covers all 256 byte values, rising in red and alpha and falling in green.
  for (int v = 0; v < 256; ++v) {
    const Color32 c(static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v), 7, static_cast<uint8_t>(v));
    EXPECT_EQ(Color32(Color(c)), c);
  }
  EXPECT_EQ(Color(Color32(255, 0, 51, 255)), Color(1, 0, 0.2f, 1));
}

TEST(Color32, LerpTruncatesAndSaturates) {
  const Color32 black(0, 0, 0, 255), white(255, 255, 255, 255);
  EXPECT_EQ(Color32::Lerp(black, white, 0.5f), Color32(127, 127, 127, 255));
  EXPECT_EQ(Color32::Lerp(black, white, 2.0f), white);
  // 255 - 25.5 = 229.5, truncated to 229.
  EXPECT_EQ(Color32::Lerp(white, black, 0.1f), Color32(229, 229, 229, 255));
  // Red reaches 100 + 2 * 100 = 300 and saturates at 255 instead of wrapping; green lands exactly
  // on 0.
  EXPECT_EQ(Color32::LerpUnclamped(Color32(100, 200, 0, 0), Color32(200, 100, 0, 0), 2.0f), Color32(255, 0, 0, 0));
  EXPECT_NE(Color32(1, 2, 3, 4), Color32(1, 2, 3, 5));
}

}  // namespace
