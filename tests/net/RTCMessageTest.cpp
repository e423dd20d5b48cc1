/*
 * Pins the conversions between message bytes, 16-bit text and the four-byte frame length, edge
 * values included, and checks that a message built from script bytes shares their storage.
 */
#include "net/RTCMessage.h"

#include <gtest/gtest.h>

#include <climits>

#include "net/RTCUtility.h"

TEST(RTCMessage, TextViewWidensEachByteToOneUnit) {
  const RTCMessage message(std::vector<uint8_t>{0x00, 0x41, 0x7F, 0x80, 0xFF});
  EXPECT_EQ(message.String(), (std::u16string{0x0000, 0x0041, 0x007F, 0x0080, 0x00FF}));
}

TEST(RTCMessage, TextKeepsTheLowByteOfEachUnit) {
  // The high byte is dropped, so units above 0x00FF cannot be restored: 0x20AC leaves 0xAC.
  const RTCMessage message(std::u16string_view(u"A\u00E9\u20AC\uFFFF"));
  EXPECT_EQ(*message.Content, (std::vector<uint8_t>{0x41, 0xE9, 0xAC, 0xFF}));
  EXPECT_EQ(RTCMessage::Convert(std::u16string_view(u"")), std::vector<uint8_t>{});
}

TEST(RTCMessage, SharesTheScriptsBytesWithoutCopying) {
  const Vantor::StringBytes bytes(std::string_view("abc"));
  const RTCMessage message(bytes);
  EXPECT_EQ(message.Content.get(), bytes.bytes.get());
  // A default StringBytes gives a null Content, unlike converting empty text, which gives an empty
  // vector.
  EXPECT_FALSE(RTCMessage(Vantor::StringBytes()).Content);
}

TEST(RTCUtility, LengthIsFourBigEndianBytes) {
  struct Case {
    int32_t value;
    std::array<uint8_t, 4> bytes;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0}},
      {5, {0, 0, 0, 5}},
      {0x01020304, {1, 2, 3, 4}},
      {16384, {0, 0, 0x40, 0}},
      {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {INT_MIN, {0x80, 0, 0, 0}},
      {INT_MAX, {0x7F, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RTCUtility::ConvertIntToBytes(c.value), c.bytes) << c.value;
    EXPECT_EQ(RTCUtility::ConvertBytesToInt(c.bytes), c.value) << c.value;
  }
  // Only the first four bytes count: 0, 0, 1, 0 is 1 * 256, and the nines are ignored.
  const std::vector<uint8_t> longer = {0, 0, 1, 0, 9, 9};
  EXPECT_EQ(RTCUtility::ConvertBytesToInt(longer), 256);
}
