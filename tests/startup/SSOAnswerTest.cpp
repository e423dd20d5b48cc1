/*
 * Checks GameStartJsonObject::Parse on its own: which record a JSON text becomes, and when no
 * record is returned. Missing keys fall back to defaults and unknown ones are skipped, but a known
 * key with a wrong type or an out-of-range number rejects the whole answer. The optional second
 * argument receives the reason.
 */
#include "startup/SSOAnswer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SSOAnswer, MissingKeysKeepTheRecordDefaults) {
  const std::optional<GameStartJsonObject> a = GameStartJsonObject::Parse("{}");
  ASSERT_TRUE(a.has_value());
  EXPECT_FALSE(a->succ);
  EXPECT_EQ(a->err, 0);
  EXPECT_EQ(a->uid, 0);
  // Optional texts stay without a value rather than becoming "", which lets later code tell a
  // missing key from an empty one.
  EXPECT_FALSE(a->bd_url.has_value());
  EXPECT_FALSE(a->au_k.has_value());
  EXPECT_FALSE(a->mf_d.has_value());
  EXPECT_FALSE(a->crn);
  // The flag that defaults to true, so an answer must say false explicitly to turn it off.
  EXPECT_TRUE(a->auto_gc);
  EXPECT_EQ(a->bundle_size, 0);
}

// "ext0_extra" shares its beginning with "ext0" and must not be taken for it; "new_key" shows that
// nested values are skipped whole.
TEST(SSOAnswer, KnownKeysAreReadByNameAndOthersIgnored) {
  const std::optional<GameStartJsonObject> a = GameStartJsonObject::Parse(R"({
    "succ": true, "err": 203, "bd_url": "http://a/;http://b/", "s_url": "game:9000", "uid": 9007199254740993,
    "au_k": "key", "s_h_url": "http://notice", "up_icon": "http://up", "down_icon": "http://down",
    "ext0": "extra", "c_d_url": "https://store", "err_t": 30, "mf_d": "aGk=", "hv_uid": "h", "pay_url": "p",
    "crn": true, "c_bundle": 1, "sid": 12, "feed_url": "http://feed", "auto_gc": false, "bundle_size": -1,
    "new_key": [1, {"x": 2}], "ext0_extra": 5
  })");
  ASSERT_TRUE(a.has_value());
  EXPECT_TRUE(a->succ);
  EXPECT_EQ(a->err, 203);
  EXPECT_EQ(a->bd_url, "http://a/;http://b/");
  EXPECT_EQ(a->s_url, "game:9000");
  // This is 2^53 + 1, which a double cannot hold: a detour through floating point would give
  // 9007199254740992.
  EXPECT_EQ(a->uid, 9007199254740993);
  EXPECT_EQ(a->au_k, "key");
  EXPECT_EQ(a->s_h_url, "http://notice");
  EXPECT_EQ(a->up_icon, "http://up");
  EXPECT_EQ(a->down_icon, "http://down");
  EXPECT_EQ(a->ext0, "extra");
  EXPECT_EQ(a->c_d_url, "https://store");
  EXPECT_EQ(a->err_t, 30);
  EXPECT_EQ(a->mf_d, "aGk=");
  EXPECT_EQ(a->hv_uid, "h");
  EXPECT_EQ(a->pay_url, "p");
  EXPECT_TRUE(a->crn);
  EXPECT_EQ(a->c_bundle, 1);
  EXPECT_EQ(a->sid, 12);
  EXPECT_EQ(a->feed_url, "http://feed");
  EXPECT_FALSE(a->auto_gc);
  EXPECT_EQ(a->bundle_size, -1);
}

// Null is accepted for an optional text only; for a flag such as "auto_gc" it is an error, as the
// table below shows.
TEST(SSOAnswer, NullTextsAreNone) {
  const std::optional<GameStartJsonObject> a = GameStartJsonObject::Parse(R"({"succ": true, "c_d_url": null})");
  ASSERT_TRUE(a.has_value());
  EXPECT_FALSE(a->c_d_url.has_value());
}

TEST(SSOAnswer, UnreadableAnswersFailWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Wrong types are not converted: "true", 1 and "214" all fail. The numbers lie just outside
  // their ranges: 2147483648 is one above the 32-bit maximum, -2147483649 one below the minimum,
  // and 18446744073709551615 fits only an unsigned 64-bit integer. For a bad value the reason
  // names the key in quotes.
  const std::vector<Case> cases = {
      {"", "not valid JSON"},
      {"<html>502</html>", "not valid JSON"},
      {"{\"succ\": true", "not valid JSON"},
      {"[{\"succ\": true}]", "not a JSON object"},
      {"\"succ\"", "not a JSON object"},
      {R"({"succ": "true"})", "\"succ\""},
      {R"({"succ": 1})", "\"succ\""},
      {R"({"err": "214"})", "\"err\""},
      {R"({"err": 2147483648})", "\"err\""},
      {R"({"err_t": -2147483649})", "\"err_t\""},
      {R"({"sid": 1.5})", "\"sid\""},
      {R"({"uid": "12"})", "\"uid\""},
      {R"({"uid": 18446744073709551615})", "\"uid\""},
      {R"({"bd_url": ["http://a/"]})", "\"bd_url\""},
      {R"({"auto_gc": null})", "\"auto_gc\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(GameStartJsonObject::Parse(c.text, &error).has_value()) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
  EXPECT_FALSE(GameStartJsonObject::Parse("nope").has_value());  // no place for the reason
}

// Counterpart of the range failures above: the extreme values themselves must still pass.
TEST(SSOAnswer, IntegerLimitsAreAccepted) {
  const auto a = GameStartJsonObject::Parse(
      R"({"err": -2147483648, "sid": 2147483647, "uid": -9223372036854775808})");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->err, INT32_MIN);
  EXPECT_EQ(a->sid, INT32_MAX);
  EXPECT_EQ(a->uid, INT64_MIN);
}
