/*
 * Checks how the builder joins base, action and query, comparing whole URLs as text.
 */
#include "startup/HttpRequestBuilder.h"

#include <gtest/gtest.h>

TEST(HttpRequestBuilder, WithoutParametersTheUrlHasNoQuery) {
  EXPECT_EQ(HttpRequestBuilder("http://dir/api2/", "ssoGetServerList").GetWholeUrl(),
            "http://dir/api2/ssoGetServerList");
  HttpRequestBuilder onlyNone("http://dir/api2/", "act");
  // A parameter with no value adds nothing, not even the "?".
  onlyNone.AddURlParam("a", std::nullopt);
  EXPECT_EQ(onlyNone.GetWholeUrl(), "http://dir/api2/act");
}

TEST(HttpRequestBuilder, ParametersKeepInsertionOrderAndTheFirstValueOfAKey) {
  HttpRequestBuilder builder("http://dir/api2/", "act");
  builder.AddURlParam("z", std::string("1"));
  builder.AddURlParam("skip", std::nullopt);
  // An empty value is not a missing one: the key stays, as "a=".
  builder.AddURlParam("a", std::string(""));
  // The second "z" is dropped, so "z=1" keeps its first place.
  builder.AddURlParam("z", std::string("2"));
  builder.AddURlParam("m", std::string("3"));
  EXPECT_EQ(builder.GetWholeUrl(), "http://dir/api2/act?z=1&a=&m=3");
}

TEST(HttpRequestBuilder, ValuesArePercentEncoded) {
  HttpRequestBuilder builder("http://dir/", "act");
  builder.AddURlParam("au_k", std::string("k y&v=9#x/+%"));
  builder.AddURlParam("v", std::string("1.2.21-rc_1~"));
  // Two UTF-8 bytes of one character, escaped byte by byte as %C3%A9.
  builder.AddURlParam("n", std::string("\xC3\xA9"));
  EXPECT_EQ(builder.GetWholeUrl(), "http://dir/act?au_k=k%20y%26v%3D9%23x%2F%2B%25&v=1.2.21-rc_1~&n=%C3%A9");
}
