#include <gtest/gtest.h>

#include <string>

#include "UpdateFixture.h"
#include "bundle_update/DownloadOpenningBundles.h"
#include "bundle_update/MyDownloadingUI.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIWidget.h"
#include "startup/LoginProcess.h"
#include "support/ClientLog.h"

using Phase = DownloadOpenningBundles::Phase;

namespace {

class MyDownloadingUITest : public updatetest::UpdateTest {
 protected:
  // "Openning": the screen with its status line, tip, a bar 1000 wide and a camera.
  MyDownloadingUI* MakeScreen() {
    engine::GameObject* root = engine::GameObject::Create("Openning");
    auto child = [root](const char* name) {
      engine::GameObject* go = engine::GameObject::Create(name);
      go->transform()->SetParent(root->transform());
      return go;
    };
    info_ = child("Info")->AddComponent<engine::UILabel>();
    tip_ = child("Tip")->AddComponent<engine::UILabel>();
    engine::GameObject* bar = child("Bar");
    auto* container = bar->AddComponent<engine::UIWidget>();
    container->SetWidth(1000);
    bar_ = bar->AddComponent<LoginProcess>();
    bar_->processContainer = container;
    camera_ = child("Camera")->AddComponent<engine::Camera>();
    MyDownloadingUI* ui = root->AddComponent<MyDownloadingUI>();
    ui->infoLabel = info_;
    ui->firstDownLoadLabel = tip_;
    ui->loginProcess = bar_;
    return ui;
  }
  DownloadOpenningBundles* MakeUpdate() {
    return engine::GameObject::Create("Main")->AddComponent<DownloadOpenningBundles>();
  }
  float Bar() const { return bar_->filledWidth / static_cast<float>(bar_->barWidth); }
  std::string Info() const { return info_->text(); }

  engine::UILabel* info_ = nullptr;
  engine::UILabel* tip_ = nullptr;
  LoginProcess* bar_ = nullptr;
  engine::Camera* camera_ = nullptr;
};

TEST_F(MyDownloadingUITest, FirstStartShowsTheTipAndLaterStartsHideIt) {
  for (bool later : {false, true}) {
    SCOPED_TRACE(later ? "later start" : "first start");
    engine::PlayerPrefs::DeleteAll();
    if (later) engine::PlayerPrefs::SetInt("language", 10);
    MakeScreen();
    Frames(1);
    EXPECT_EQ(Info(), "Fetching");
    EXPECT_EQ(tip_->text(), later ? "" : "First start");
    EXPECT_EQ(tip_->transform()->localScale(), later ? engine::Vector3(1, 0, 1) : engine::Vector3(1, 1, 1));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstLoadGame", 0), later ? 0 : 1);
    engine::Object::DestroyImmediate(info_->transform()->parent()->gameObject());
  }
}

TEST_F(MyDownloadingUITest, BarAndStatusFollowThePhasesAndTheDownloads) {
  MyDownloadingUI* ui = MakeScreen();
  DownloadOpenningBundles* update = MakeUpdate();
  Frames(1);  // the bar is measured late in the first frame
  ui->Attach(update);
  EXPECT_EQ(ui->phaseTime, 0.0f);
  Frames(5, 0.5f);  // while the manifest is fetched the bar creeps to 0.2 in 5 s
  EXPECT_FLOAT_EQ(Bar(), 0.1f);
  Frames(20, 0.5f);
  EXPECT_FLOAT_EQ(Bar(), 0.2f);

  update->RaisePhase(Phase::ManifestSuccess, std::nullopt);
  EXPECT_EQ(Info(), "Manifest ok");
  struct Step {
    int done, required;
    float bar;
    const char* text;
  } steps[] = {{0, 8, 0.2f, "Downloading: 0%"},
               {3, 8, 0.4625f, "Downloading: 37%"},
               {7, 10, 0.69f, "Downloading: 70%"},
               {8, 8, 0.9f, "Downloading: 100%"}};
  for (const Step& s : steps) {
    update->Downloading.Raise(s.done, s.required, "b");
    EXPECT_FLOAT_EQ(Bar(), s.bar) << s.text;
    EXPECT_EQ(Info(), s.text);
  }
  Frames(10, 0.5f);  // other phases leave the bar alone
  EXPECT_FLOAT_EQ(Bar(), 0.9f);

  update->RaisePhase(Phase::DownloadSuccess, std::nullopt);
  EXPECT_EQ(Info(), "Downloading: 100%");
  EXPECT_FLOAT_EQ(Bar(), 0.9f);
  Frames(1, 0.25f);
  EXPECT_EQ(Info(), "Downloading: 100%");
  EXPECT_FLOAT_EQ(Bar(), 0.9075f);
  Frames(2, 0.25f);
  EXPECT_EQ(Info(), "Logging in");
  update->RaisePhase(Phase::DownloadSuccess, std::nullopt);  // the same phase again keeps its timer
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(Bar(), 1.0f * 0.03f + 0.9f);
  Frames(40, 1.0f);
  EXPECT_FLOAT_EQ(Bar(), 1.0f);

  engine::UILabel::globalArabic = true;
  update->RaisePhase(Phase::DownloadSuccess, std::nullopt);
  EXPECT_EQ(Info(), "Downloading: %100");
  update->RaisePhase(Phase::Exception, std::string("No download scheduler"));
  EXPECT_EQ(Info(), "No download scheduler");
}

TEST_F(MyDownloadingUITest, EveryManifestFailureOpensADialogThatQuits) {
  MyDownloadingUI* ui = MakeScreen();
  DownloadOpenningBundles* update = MakeUpdate();
  ui->Attach(update);
  engine::LogCapture log;
  update->RaisePhase(Phase::ManifestFail, std::string("No Manifest From SSO"));
  update->RaisePhase(Phase::ManifestFail, std::string("again"));
  EXPECT_EQ(Info(), "Manifest failed");
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Manifest failed", "Manifest failed"}));
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
  EXPECT_EQ(events_, (std::vector<std::pair<std::string, std::string>>{
                         {"SSOManifestFail", "error,No Manifest From SSO"}, {"SSOManifestFail", "error,again"}}));
  EXPECT_FALSE(engine::Application::IsQuitRequested());
  ASSERT_TRUE(Press("OK"));
  EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(MyDownloadingUITest, FollowsOnlyTheLatestUpdateAndLetsGoWhenDestroyed) {
  MyDownloadingUI* ui = MakeScreen();
  DownloadOpenningBundles* first = MakeUpdate();
  DownloadOpenningBundles* second = MakeUpdate();
  ui->Attach(first);
  ui->Attach(first);  // a restart attaches again
  first->RaisePhase(Phase::ManifestFail, std::string("x"));
  EXPECT_EQ(boxes_.size(), 1u);
  ui->Attach(second);
  first->RaisePhase(Phase::ManifestFail, std::string("x"));
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(first->PhaseStep.HasSubscribers());
  second->RaisePhase(Phase::ManifestSuccess, std::nullopt);
  EXPECT_EQ(Info(), "Manifest ok");

  engine::Object::Destroy(ui->gameObject());
  Frames(1);
  EXPECT_FALSE(second->PhaseStep.HasSubscribers());
  EXPECT_FALSE(second->Downloading.HasSubscribers());
}

TEST_F(MyDownloadingUITest, SwitchesTheCameraAmongItsChildren) {
  MyDownloadingUI* ui = MakeScreen();
  ui->SetCameraEnabled(false);
  EXPECT_FALSE(camera_->enabled());
  ui->SetCameraEnabled(true);
  EXPECT_TRUE(camera_->enabled());
}

}  // namespace
