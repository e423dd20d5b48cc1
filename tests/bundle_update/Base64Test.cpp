/*
 * Checks Base64 text in both directions: generated data must survive a round trip, known vectors
 * pin the alphabet and padding, and malformed text must yield no value.
 */
#include "bundle_update/Base64.h"

#include <gtest/gtest.h>

#include "CodecTestUtil.h"

namespace {

TEST(Base64Test, RoundTripsAndRefusesMalformedText) {
  // The small sizes cover the three possible remainders modulo 3, hence no, one or two padding
  // signs.
  for (size_t n : {0, 1, 2, 3, 4, 5, 100, 1001}) {
    codectest::Bytes data = codectest::MixedData(n, static_cast<uint32_t>(n));
    std::string text = Vantor::Base64::Encode(data);
    EXPECT_EQ(text.size() % 4, 0u);
    auto back = Vantor::Base64::Decode(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, data);
  }
  EXPECT_EQ(Vantor::Base64::Encode(codectest::Bytes{'M', 'a', 'n'}), "TWFu");
  EXPECT_EQ(Vantor::Base64::Encode(codectest::Bytes{'M', 'a'}), "TWE=");
  EXPECT_EQ(Vantor::Base64::Encode(codectest::Bytes{'M'}), "TQ==");
  // Line breaks and spaces are skipped, even between two padding signs.
  EXPECT_EQ(Vantor::Base64::Decode("TW\r\nFu TQ=\n="), (codectest::Bytes{'M', 'a', 'n', 'M'}));
  EXPECT_EQ(Vantor::Base64::Decode("+/+/"), (codectest::Bytes{0xFB, 0xFF, 0xBF}));

  for (const char* bad : {"TWF", "TWFuT", "TQ=", "TQ===", "T===", "TQ==TWFu", "TW=u", "TWF!", "TWF-", "TWF_",
                          "====", "\xC3\xA9\xC3\xA9"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Vantor::Base64::Decode(bad));
  }
  // The second argument caps the decoded size, inclusively: eight characters give 6 bytes, so 5
  // refuses and 6 passes.
  EXPECT_FALSE(Vantor::Base64::Decode("TWFuTWFu", 5));
  EXPECT_TRUE(Vantor::Base64::Decode("TWFuTWFu", 6));
}

}  // namespace
