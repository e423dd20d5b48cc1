#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/MyPacker.h"

using Vantor::MyPacker;
using Vantor::StringBytes;

namespace {

// Little-endian float32 bytes, plus any trailing bytes.
StringBytes Pack(std::initializer_list<float> values, size_t trailing = 0) {
  std::vector<uint8_t> bytes;
  for (const float v : values) {
    const auto bits = std::bit_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
  }
  bytes.insert(bytes.end(), trailing, 0xAB);
  return StringBytes(std::move(bytes));
}

}  // namespace

TEST(MyPacker, ReadsLittleEndianFloatsAndIgnoresTrailingBytes) {
  // 1.0f is 00 00 80 3F in memory: the byte order, not the host's, decides.
  const StringBytes one(std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F});
  EXPECT_EQ(MyPacker::UnpackToFloats(one), (std::vector<float>{1.0f}));
  EXPECT_EQ(MyPacker::UnpackToFloats(Pack({0.5f, -3.25f}, 3)), (std::vector<float>{0.5f, -3.25f}));
  EXPECT_TRUE(MyPacker::UnpackToFloats(StringBytes()).empty());
}

TEST(MyPacker, IntsTruncateTowardZeroAndSaturate) {
  EXPECT_EQ(MyPacker::UnpackToInts(Pack({-1.5f, 2.9f}, 1)), (std::vector<int32_t>{-1, 2}));  // nine bytes
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(MyPacker::UnpackToInts(Pack({std::nanf(""), 1e20f, -1e20f, inf, -inf, 2147483648.0f})),
            (std::vector<int32_t>{0, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}));
  std::vector<int32_t> list{7};
  MyPacker::UnpackToInts(Pack({3.0f, 4.0f}), list);
  EXPECT_EQ(list, (std::vector<int32_t>{7, 3, 4}));
}

TEST(MyPacker, PointsTakeWholeGroupsOfFloats) {
  EXPECT_TRUE(MyPacker::UnpackToVector3s(Pack({1, 2}, 3)).empty());  // eleven bytes
  const auto points = MyPacker::UnpackToVector3s(Pack({1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].x, 4.0f);
  EXPECT_EQ(points[1].z, 6.0f);

  std::vector<engine::Vector2> flat{{9, 9}};
  MyPacker::UnpackToVector2s(Pack({1, 2, 3, 4, 5}), flat);
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(flat[2].x, 3.0f);
  EXPECT_EQ(flat[2].y, 4.0f);

  std::vector<engine::Vector3> appended{{0, 0, 0}};
  MyPacker::UnpackToVector3s(Pack({1, 2, 3}), appended);
  EXPECT_EQ(appended.size(), 2u);
}
