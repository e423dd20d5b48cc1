/*
 * Checks which font a label ends up with when it wakes, depending on the stored language, its
 * bitmap font, its tag and whether a ResManager exists. RegisterShellComponents installs the hook
 * that decides this, and it runs as a label is activated. The language must therefore be stored
 * before MakeLabel is called, since a label made earlier has already been through the hook. The
 * second fixture adds a resource manager with a preferred font, without which labels keep their
 * own.
 */
#include <gtest/gtest.h>

#include "engine/assets/Font.h"
#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/ui/UILabel.h"
#include "resources/ResManager.h"
#include "startup/ShellComponentsFixture.h"
#include "startup/UILabelHook.h"

namespace {

class UILabelHookTest : public vtest::ShellTest {
 protected:
  static engine::UILabel* MakeLabel(const std::string& trueType, const std::string& bitmap, const char* tag) {
    engine::GameObject* go = engine::GameObject::Create("Label");
    go->SetActive(false);  // fonts first, as a template sets them before the label wakes
    go->SetTag(tag);
    auto* label = go->AddComponent<engine::UILabel>();
    label->SetTrueTypeFont(trueType);
    label->SetBitmapFont(bitmap);
    // Activation wakes the label and so runs the hook, which by now can see the tag and both
    // fonts.
    go->SetActive(true);
    return label;
  }
};

TEST_F(UILabelHookTest, EveryLabelsCreationReachesTheHook) {
  // The hook asks for the language, which turns a generic Chinese device into a stored 40.
  LocalizationManager::SetSystemLanguage(LocalizationManager::Chinese);
  // Clears any hook left by the fixture, so the first label shows that creation alone stores no
  // language.
  engine::UILabel::SetAwakeHook({});
  MakeLabel("Custom", "", "Untagged");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("language")) << "not installed yet";
  RegisterShellComponents();
  MakeLabel("Custom", "", "Untagged");
  // The default of -1 keeps a missing key from passing as 40.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("language", -1), 40);
}

TEST_F(UILabelHookTest, LabelsKeepTheirFontsWhileThereIsNoResourceManager) {
  for (int language : {LocalizationManager::English, LocalizationManager::ChineseSimplified}) {
    engine::PlayerPrefs::SetInt("language", language);
    EXPECT_EQ(MakeLabel("Custom", "", "Untagged")->font(), "Custom") << language;
    // With both fonts set, font() gives the bitmap one.
    EXPECT_EQ(MakeLabel("Custom", "Bitmap", "Untagged")->font(), "Bitmap") << language;
    EXPECT_EQ(MakeLabel("Custom", "", "InPack")->trueTypeFont(), "Custom") << language;
  }
}

// A resource manager on "Main" whose bundle update is held back, with a preferred font of its own.
class UILabelHookWithResManagerTest : public UILabelHookTest {
 protected:
  void SetUp() override {
    UILabelHookTest::SetUp();
    // Set before the component is added, so the manager finds the empty starter and no update
    // runs.
    ResManager::SetUpdateStarter([](ResManager&) {});
    ResManager* resManager = engine::GameObject::Create("Main")->AddComponent<ResManager>();
    ASSERT_EQ(ResManager::Instance(), resManager);
    resManager->SetPreferredFont(std::make_shared<engine::Font>("Preferred"));
  }
  void TearDown() override {
    UILabelHookTest::TearDown();
    // The starter is static and would carry over into later tests; it is reset only after the
    // scene has been torn down.
    ResManager::SetUpdateStarter({});
  }
};

TEST_F(UILabelHookWithResManagerTest, LabelsTakeThePreferredFont) {
  engine::PlayerPrefs::SetInt("language", LocalizationManager::English);
  EXPECT_EQ(MakeLabel("Custom", "", "Untagged")->font(), "Preferred");
  // Outside simplified Chinese even bitmap-font and in-package labels get it as their dynamic font.
  engine::UILabel* bitmap = MakeLabel("Custom", "Bitmap", "Untagged");
  // The hook replaces the dynamic font alone: font() still answers "Bitmap", as a bitmap font wins
  // over it.
  EXPECT_EQ(bitmap->trueTypeFont(), "Preferred");
  EXPECT_EQ(bitmap->font(), "Bitmap");
  EXPECT_EQ(MakeLabel("Custom", "", "InPack")->trueTypeFont(), "Preferred");
}

TEST_F(UILabelHookWithResManagerTest, SimplifiedChineseKeepsBitmapAndInPackLabelsAsTheyAre) {
  engine::PlayerPrefs::SetInt("language", LocalizationManager::ChineseSimplified);
  EXPECT_EQ(MakeLabel("Custom", "Bitmap", "Untagged")->trueTypeFont(), "Custom");
  EXPECT_EQ(MakeLabel("Custom", "", "InPack")->trueTypeFont(), "Custom");
  // The control case: same language, but neither a bitmap font nor the tag, so the preferred font
  // applies.
  EXPECT_EQ(MakeLabel("Custom", "", "Untagged")->trueTypeFont(), "Preferred");
}

}  // namespace
