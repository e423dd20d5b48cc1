/*
 * Checks which names are accepted as resource names and how a name is made printable.
 */
#include "resources/NameRule.h"

#include <gtest/gtest.h>

using Vantor::IsSafeResourceName;

TEST(NameRule, AcceptsBundleNamesAndHashes) {
  // Several are near misses of refused names: manifest_x against manifest_, login_v3 against
  // login_v2, raw_login against login_raw.
  for (const char* name : {"login", "global_p", "lualocale_10", "ui-main.v2", "user@host", "9F3C0A",
                           "manifest_x", "templates", "login_v3", "raw_login", "a..b"}) {
    EXPECT_TRUE(IsSafeResourceName(name)) << name;
  }
}

TEST(NameRule, RefusesPathsHiddenNamesAndClientFiles) {
  for (const char* name : {"", ".", "..", ".hidden", "../login", "a/b", "a\\b", "/abs", "a b", "a\nb", "ü",
                           "a%2Fb", "a:b", "manifest_", "manifest_in", "manifest2", "temp", "dvid.bin", "uvid.bin",
                           "playericons", "zep14", "MANIFEST_", "Temp", "login_@decode@", "manifest2_@temp@",
                           "login@@", "login_raw", "login_v2", "playerprefs.sqlite", "playerprefs.sqlite-wal"}) {
    EXPECT_FALSE(IsSafeResourceName(name)) << name;
  }
  // The explicit length keeps the NUL byte inside the name; as a plain C string it would end after
  // the a.
  EXPECT_FALSE(IsSafeResourceName(std::string_view("a\0b", 3)));
}

TEST(NameRule, PrintableNameEscapesControlBytes) {
  EXPECT_EQ(Vantor::PrintableName("a\nb\x01"), "a\\x0Ab\\x01");
  // Long names are cut: 100 characters come back as 83.
  EXPECT_EQ(Vantor::PrintableName(std::string(100, 'x')).size(), 83u);
}
