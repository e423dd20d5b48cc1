/*
 * Checks picture loading with its width limit, the text encoding used for clipboard and sharing,
 * and the receivers that hand Java messages to callbacks. Outgoing calls end in a recorder,
 * pictures are real files in a scratch folder, and incoming answers are imitated by sending
 * messages to the receiver objects. The callbacks are static members of PlatformUtilies, so they
 * outlast a test unless they are cleared.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AssetTestSupport.h"
#include "engine/core/GameObject.h"
#include "platform_bridges/BridgeTestSupport.h"
#include "platform_bridges/PlatformUtilies.h"
#include "support/EngineTest.h"
#include "support/LoopbackHttpServer.h"

using engine::JavaArgs;
using engine::JavaValue;

namespace {

class PlatformUtiliesTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    java_.Record(PlatformUtilies::kUtilityBridge, {"setClipboardContent", "shareContent"});
    java_.Record(PlatformUtilies::kImageBridge, {"getLocalImagePath", "scanFile"});
    // This method answers with a fixed link, so the test can tell that the Java return value comes
    // through unchanged.
    java_.Record(PlatformUtilies::kGoogleBridge, {"GetDeepLinkPath"}, JavaValue("vantor://open/7"));
  }
  void TearDown() override {
    // A callback may hold references to a test's local variables, so none may stay set after that
    // test, even one that stopped halfway.
    PlatformUtilies::photoCallback = nullptr;
    PlatformUtilies::replayCallback = nullptr;
    PlatformUtilies::weChatCallback = nullptr;
    EngineTest::TearDown();
  }

  std::string WritePng(const std::string& name, int width, int height) {
    // The cast comes before the multiplication, so the pixel count is computed in size_t and not
    // in int.
    const std::vector<engine::Color32> pixels(size_t(width) * height, engine::Color32(10, 20, 30, 255));
    const std::vector<uint8_t> png = vtest::MakePng(width, height, pixels);
    const std::string path = dir_.File(name);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Opening also truncates, which lets a loop reuse one name.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return path;
  }

  vtest::JavaRecorder java_;
  vtest::ScratchDir dir_;
};

TEST_F(PlatformUtiliesTest, PicturesWiderThan1024AreScaledKeepingTheAspect) {
  struct Case {
    int width, height, wantWidth, wantHeight;
  };
  // Only the width counts: 2048x1536 is halved to 1024x768, while 1024x4000 stays as it is, since
  // 1024 is still allowed. For 1500x1001 the height is 1001 * 1024 / 1500 = 683.35, which becomes
  // 683.
  for (const Case& c : {Case{2048, 1536, 1024, 768}, Case{1024, 4000, 1024, 4000}, Case{1500, 1001, 1024, 683}}) {
    const auto texture = PlatformUtilies::LoadImageAsTexture(WritePng("p.png", c.width, c.height));
    ASSERT_NE(texture, nullptr) << c.width;
    EXPECT_EQ(texture->width(), c.wantWidth);
    EXPECT_EQ(texture->height(), c.wantHeight);
  }
}

TEST_F(PlatformUtiliesTest, MissingEmptyOrUndecodableFilesGiveNull) {
  EXPECT_EQ(PlatformUtilies::LoadImageAsTexture(dir_.File("none.png")), nullptr);
  std::ofstream(dir_.File("empty.png")).close();
  EXPECT_EQ(PlatformUtilies::LoadImageAsTexture(dir_.File("empty.png")), nullptr);
  // Has content but no picture data, so this reaches the decoder, unlike the missing and the empty
  // file.
  std::ofstream(dir_.File("junk.png")) << "not a picture";
  EXPECT_EQ(PlatformUtilies::LoadImageAsTexture(dir_.File("junk.png")), nullptr);
  EXPECT_EQ(PlatformUtilies::LoadImageAsTexture(dir_.path()), nullptr);  // a folder
}

// The emoji at the end is U+1F600. Less 0x10000 that leaves F600, whose upper ten bits are 3D and
// lower ten 200, giving the pair D83D DE00, high byte first.
TEST_F(PlatformUtiliesTest, ClipboardAndShareSendUtf16BigEndianBytesAndNullForEmptyTexts) {
  PlatformUtilies::setClipboardContent("");
  // An empty clipboard text makes no call at all, whereas an empty share title is still sent, as a
  // None value.
  EXPECT_TRUE(java_.calls.empty());
  PlatformUtilies::setClipboardContent("A\xC3\xA9");  // "Aé"
  PlatformUtilies::shareContent("", "Hi");
  ASSERT_EQ(java_.calls.size(), 2u);
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end. The A is written as \x41, since "\x00A" would read as the single byte 0A.
  EXPECT_EQ(java_.calls[0].args, JavaArgs{std::string("\x00\x41\x00\xE9", 4)});
  EXPECT_EQ(java_.calls[1].args, (JavaArgs{JavaValue(), std::string("\x00H\x00i", 4)}));
  // A character outside the basic plane goes as its surrogate pair.
  EXPECT_EQ(PlatformUtilies::Utf16BigEndian("\xF0\x9F\x98\x80"), std::string("\xD8\x3D\xDE\x00", 4));
}

TEST_F(PlatformUtiliesTest, ClipboardAndShareSwallowJavaFailuresWhileOtherCallsPassThem) {
  engine::JavaBridge::ResetToDefaults();  // nothing registered: every call fails
  EXPECT_NO_THROW(PlatformUtilies::setClipboardContent("x"));
  EXPECT_NO_THROW(PlatformUtilies::shareContent("t", "c"));
  EXPECT_THROW(PlatformUtilies::ScanAndroidFile("/x.png"), engine::JavaException);
  EXPECT_THROW(PlatformUtilies::LaunchImageChooser("a", "b"), engine::JavaException);
}

TEST_F(PlatformUtiliesTest, ImageBridgeCallsAndTheDeepLink) {
  PlatformUtilies::LaunchImageChooser("a", "b");
  PlatformUtilies::ScanAndroidFile("/pics/x.png");
  EXPECT_EQ(PlatformUtilies::GetDeepLinkPath(), "vantor://open/7");
  // The deep link query is recorded too, hence three calls.
  ASSERT_EQ(java_.calls.size(), 3u);
  EXPECT_EQ(java_.calls[0].args, (JavaArgs{"a", "b"}));
  EXPECT_EQ(java_.calls[1].args, JavaArgs{"/pics/x.png"});
}

TEST_F(PlatformUtiliesTest, ReceiversForwardTheirStateAndTheOneShotCallbacksClearThemselves) {
  std::vector<std::string> got;
  engine::GameObject* photo = engine::GameObject::Create("game_photo_obj");
  photo->AddComponent<GamePhotoBehavior>();
  engine::GameObject* replay = engine::GameObject::Create("game_replay_obj");
  replay->AddComponent<GameReplayBehavior>();
  PlatformUtilies::photoCallback = [&](const std::string& s) { got.push_back("photo:" + s); };
  PlatformUtilies::replayCallback = [&](const std::string& s) { got.push_back("replay:" + s); };

  // Both receivers listen to the same message name, so the object addressed decides which callback
  // runs.
  photo->SendMessage("ReplayStateCallback", std::string("1"));
  replay->SendMessage("ReplayStateCallback", std::string("2"));
  replay->SendMessage("ReplayStateCallback", std::string("3"));
  EXPECT_EQ(got, (std::vector<std::string>{"photo:1", "replay:2", "replay:3"}));
  // The photo callback works once: it is cleared and its object destroyed after one message. The
  // replay callback takes repeated messages and stays until StopBroadcast().
  EXPECT_FALSE(PlatformUtilies::photoCallback);
  EXPECT_FALSE(photo->IsAlive());
  EXPECT_TRUE(PlatformUtilies::replayCallback);

  PlatformUtilies::StopBroadcast();
  EXPECT_FALSE(PlatformUtilies::replayCallback);
  EXPECT_FALSE(replay->IsAlive());
}

}  // namespace
