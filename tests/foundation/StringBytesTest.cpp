#include <gtest/gtest.h>

#include "foundation/StringBytes.h"

TEST(StringBytes, CopiesShareTheBytesAndNoneReadsEmpty) {
  const Vantor::StringBytes original(std::string_view("a\0b", 3));
  const Vantor::StringBytes copy = original;  // NOLINT: the copy is the point
  EXPECT_EQ(copy.bytes.get(), original.bytes.get());
  ASSERT_EQ(copy.Size(), 3u);
  EXPECT_EQ(copy.View()[1], 0);
  EXPECT_EQ(copy.View()[2], 'b');

  const Vantor::StringBytes none;
  EXPECT_TRUE(none.IsNull());
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_TRUE(none.View().empty());
}
