// The start-up driver against a server directory whose first URL is hostile: answers far larger than a
// directory answer can be, answers without end, content-network bases that are not on the web. Each is
// refused within its bounds, and the honest second URL then starts the game.
#include <string>

#include "startup/StartupDriverFixture.h"
#include "support/ProcessStats.h"

namespace starttest {
namespace {

using engine::GameObject;

class StartupHostileDirectoryTest : public StartupDriverTest {
 protected:
  // The first URL plays `fault` once; the second answers honestly, and the game must start from it.
  void ExpectRefusedThenPlays(const json& fault) {
    StartDirectory(SuccessAnswer(), json::array({fault}));
    vtest::PeakRssGrowth memory;
    MakeDriver();
    ASSERT_TRUE(Until([] { return GameObject::Find("Main") != nullptr; }));
    const std::vector<devserver::DirectoryRequest> requests = directory_->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].fault, fault["mode"].get<std::string>());
    EXPECT_EQ(requests[1].url, 1u);
    EXPECT_EQ(EventCount("SSOConnectError"), 1u);
    EXPECT_EQ(updates_, 1);
    EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://127.0.0.1:7002/android/");
    EXPECT_TRUE(shown_.empty());
    // The client stopped reading at its limit: the server got no further than that and the loopback
    // buffers, and the client held no more than about that much (the bound leaves room for the growth of
    // the receive buffer, the in-process server's own buffers and a sanitizer's quarantine; a refused
    // answer of 256 MiB or without end would pass it many times over).
    EXPECT_LT(requests[0].sent, GameStart::kMaxAnswerBytes + (32u << 20));
    if (memory.ok()) EXPECT_LT(memory.bytes(), uint64_t{128} << 20);
  }
};

TEST_F(StartupHostileDirectoryTest, AnAnswerLargerThanItsLimitIsRefusedAtOnce) {
  ExpectRefusedThenPlays(json{{"mode", "oversize"}, {"bytes", 256 << 20}, {"times", 1}});
}

TEST_F(StartupHostileDirectoryTest, AnAnswerWithoutEndIsCutAtItsLimit) {
  ExpectRefusedThenPlays(json{{"mode", "endless"}, {"times", 1}});
}

// A local folder as the content network would have the update read local files as bundles.
TEST_F(StartupHostileDirectoryTest, ContentNetworkBasesOtherThanHttpAreSkipped) {
  vtest::ScratchDir folder;
  json local = SuccessAnswer();
  local["bd_url"] = "file://" + folder.path() + "/;ftp://127.0.0.1/;jar:file:///app.apk!/assets/";
  ExpectRefusedThenPlays(json{{"mode", "malformed"}, {"body", local.dump()}, {"times", 1}});

  // Mixed with web bases, only those are kept, in their order.
  BaseDefine::SetCDNPath(std::string("FILE:///etc/;https://cdn.example/;x;http://127.0.0.1:9/"));
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "https://cdn.example/android/");
  BaseDefine::ChangeCDNPath();
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://127.0.0.1:9/android/");
  BaseDefine::ChangeCDNPath();
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "https://cdn.example/android/");
}

}  // namespace
}  // namespace starttest
