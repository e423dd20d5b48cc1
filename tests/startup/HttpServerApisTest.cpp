/*
 * Checks the server-list URL, which is built from the arguments, stored preferences and the device
 * id. The tests set up preferences and device id first, build the URL, then take it apart with
 * Split and compare keys by order and values by index. Split leaves percent escapes undecoded, so
 * the expected values are the raw encoded text.
 */
#include "startup/HttpServerApis.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ConfigStoreFixture.h"
#include "engine/io/PlayerPrefs.h"
#include "startup/GameConfig.h"

namespace {

class HttpServerApisTest : public vtest::ConfigStoreTest {};

using Query = std::vector<std::pair<std::string, std::string>>;

// The URL before the query, and the query's pairs in order.
std::pair<std::string, Query> Split(const std::string& url) {
  const size_t mark = url.find('?');
  Query query;
  if (mark == std::string::npos) return {url, query};
  size_t pos = mark + 1;
  // The "<=" lets a query that ends in "?" or "&" yield a last pair with an empty key: for "u?"
  // pos is 2, equal to the size, and substr gives "".
  while (pos <= url.size()) {
    size_t end = url.find('&', pos);
    if (end == std::string::npos) end = url.size();
    const std::string pair = url.substr(pos, end - pos);
    const size_t eq = pair.find('=');
    query.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
    pos = end + 1;
  }
  return {url.substr(0, mark), query};
}

std::vector<std::string> Keys(const Query& query) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : query) keys.push_back(key);
  return keys;
}

}  // namespace

TEST_F(HttpServerApisTest, LaterStartWithoutIpv6SendsOnlyTheAlwaysPresentKeys) {
  // A stored role makes this a later start, so "rl_in" is left out of the query.
  engine::PlayerPrefs::SetInt("Role", 2);
  JavaDeviceId("device-1");
  const auto [base, query] =
      Split(HttpServerApis::SSOGetServerList("key1", GameConfig::Version(), "vantor_google", false));
  EXPECT_EQ(base, "http://127.0.0.1:8080/api2/ssoGetServerList");
  EXPECT_EQ(Keys(query), (std::vector<std::string>{"au_k", "v", "ch", "dev_id", "dev_id2", "bd_t"}));
  EXPECT_EQ(query[0].second, "key1");
  EXPECT_EQ(query[1].second, "1.2.21");
  EXPECT_EQ(query[2].second, "vantor_google");
  EXPECT_EQ(query[3].second, "device-1");
  EXPECT_EQ(query[5].second, "1");
}

TEST_F(HttpServerApisTest, FirstStartWithIpv6AddsRoleAndIpv6InPlace) {
  JavaDeviceId("device-1");
  engine::PlayerPrefs::SetInt("SSOIndex", 1);
  // The index is stored before the reset; 1 then gives port 8081, where the test above got 8080.
  BaseDefine::ResetForTests();
  const auto [base, query] = Split(HttpServerApis::SSOGetServerList("", "1.2.21", "vantor_google", true));
  EXPECT_EQ(base, "http://127.0.0.1:8081/api2/ssoGetServerList");
  EXPECT_EQ(Keys(query), (std::vector<std::string>{"au_k", "v", "ch", "dev_id", "dev_id2", "rl_in", "bd_t", "ipv6"}));
  EXPECT_EQ(query[0].second, "");
  // The role is drawn at this start, so it is read back instead of being compared with a fixed
  // number.
  EXPECT_EQ(query[5].second, *BaseDefine::GetRoleIndex());
  EXPECT_EQ(query[7].second, "1");
}

TEST_F(HttpServerApisTest, ValuesCannotChangeTheShapeOfTheQuery) {
  // Unescaped, this id would add an ipv6 pair of its own and raise the pair count below.
  JavaDeviceId("dev&ipv6=1");
  const std::string url = HttpServerApis::SSOGetServerList("a&b=c", "1.2.21", "ch#x", false);
  const auto [base, query] = Split(url);
  EXPECT_EQ(query.size(), 7u);  // rl_in included: the role was drawn at this start
  EXPECT_EQ(query[0].second, "a%26b%3Dc");
  EXPECT_EQ(query[2].second, "ch%23x");
  EXPECT_EQ(query[3].second, "dev%26ipv6%3D1");
  // A bare "#" would begin the URL's fragment and cut off the rest of the query.
  EXPECT_EQ(url.find('#'), std::string::npos);
}

TEST_F(HttpServerApisTest, MaskedUrlHidesOnlyTheAuthKey) {
  JavaDeviceId("device-1");
  const std::string url = HttpServerApis::SSOGetServerList("s3cret/key=", "1.2.21", "vantor_google", false);
  const std::string masked = HttpServerApis::MaskedUrl(url);
  EXPECT_EQ(masked.find("s3cret"), std::string::npos) << masked;
  const auto [base, query] = Split(masked);
  EXPECT_EQ(query[0], (std::pair<std::string, std::string>{"au_k", "***"}));
  EXPECT_EQ(query[3].second, "device-1");
  // The key is matched whole and at any place in the query: "x_au_k" keeps its value.
  EXPECT_EQ(HttpServerApis::MaskedUrl("http://dir/ssoGetServerList?v=1&au_k=k&x_au_k=2"),
            "http://dir/ssoGetServerList?v=1&au_k=***&x_au_k=2");
}
