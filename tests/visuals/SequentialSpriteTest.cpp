/*
 * Steps image sequences through engine frames of fixed length and compares which image the sprite
 * shows with the frame number it stores. The two can differ: a finished pass leaves the number one
 * step outside the list while the last image stays up. Finish handlers, looping, ping-pong,
 * stopping and switching between lists are checked on top of that. The last test moves a sprite up
 * and down the screen and checks which view is picked for its height.
 */
#include "visuals/SequentialSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "visuals/FakeSprite3d.h"
#include "visuals/MySpriteFixture.h"
#include "visuals/SequentialSpriteGroup.h"
#include "visuals/SpriteManager.h"

namespace {

class SequentialSpriteTest : public vtest::MySpriteFixture {
 protected:
  // Frames "f0".."f<n-1>" and a sprite on them, sized so it draws.
  SequentialSprite* MakeSequence(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      names.push_back("f" + std::to_string(i));
      AddSprite(names.back(), "seq.png", 4, 4, 0, 0, 0, 0);
    }
    SequentialSprite* s = SpriteManager::Instance()->CreateSequentialSprite();
    s->Initiate(names);
    s->SetSize(1.0f, 1.0f);
    return s;
  }
  // The frame shown after each of `steps` frames of 0.1 s (one step each at 10 frames per second).
  std::vector<int> Run(SequentialSprite* s, int steps) {
    std::vector<int> shown;
    for (int i = 0; i < steps; ++i) {
      // Slightly more than 0.1 s, so rounding cannot leave a frame just short of a step. The
      // surplus is carried over, but even 11 steps gather only 0.0011 s, far from an extra step.
      Frames(1, 0.1001f);
      shown.push_back(Shown(s));
    }
    return shown;
  }
  // Finds the number by looking up the shown image among the fixture's images and dropping the
  // first letter of its name: "f3" gives 3. Gives -1 if the image is not among them.
  int Shown(SequentialSprite* s) {
    for (const auto& [name, image] : images)
      if (image == s->Res()) return std::stoi(name.substr(1));
    return -1;
  }
};

TEST_F(SequentialSpriteTest, DefaultsPlayOncePassAndCallTheHandlerOnce) {
  SequentialSprite* s = MakeSequence(5);
  EXPECT_FLOAT_EQ(s->FrameDuration(), 0.1f);
  EXPECT_EQ(s->Frame(), 0);
  EXPECT_EQ(Shown(s), 0);
  int calls = 0;
  s->finishHandler = [&calls] { ++calls; };
  s->Play();
  // Frame 0 is up before the first step. Step 5 moves from frame 4 to 5, outside the list, which
  // ends the pass; step 6 finds the sequence stopped.
  EXPECT_EQ(Run(s, 6), (std::vector<int>{1, 2, 3, 4, 4, 4}));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(s->IsStoped());
  EXPECT_FALSE(s->IsAnimating());
  EXPECT_EQ(s->Frame(), 5);  // one step outside: the last image stays
}

TEST_F(SequentialSpriteTest, LoopingPingPongShowsEachEndTwice) {
  SequentialSprite* s = MakeSequence(4);
  s->SetLoop(true);
  s->SetPingPong(true);
  EXPECT_TRUE(s->Loop());
  s->Play();
  // The step that would leave the list turns the direction round instead and shows the same end
  // again, hence 3, 3 and 0, 0.
  EXPECT_EQ(Run(s, 11), (std::vector<int>{1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3}));
  EXPECT_TRUE(s->IsAnimating());
}

TEST_F(SequentialSpriteTest, TwoPingPongPassesEndOnTheFirstFrame) {
  SequentialSprite* s = MakeSequence(3);
  s->SetTotalCount(2);
  s->SetPingPong(true);
  s->Play();
  // Pass one shows 0, 1, 2 and pass two 2, 1, 0. The sixth step goes from 0 to -1 and stops, since
  // both passes are used up.
  EXPECT_EQ(Run(s, 7), (std::vector<int>{1, 2, 2, 1, 0, 0, 0}));
  EXPECT_TRUE(s->IsStoped());
  EXPECT_EQ(s->Frame(), -1);
}

TEST_F(SequentialSpriteTest, LongFrameTakesOneStepAndKeepsTheFraction) {
  SequentialSprite* s = MakeSequence(5);
  s->Play();
  // 0.25 s is two and a half steps. One is taken and the half left over shows up as the progress.
  Frames(1, 0.25f);
  EXPECT_EQ(s->Frame(), 1);
  EXPECT_NEAR(s->Progress(), 0.5f, 1e-5f);
}

TEST_F(SequentialSpriteTest, HandlerSetDuringTheCallIsLost) {
  SequentialSprite* s = MakeSequence(1);
  int second = 0;
  // The handler field is emptied after the call returns, which also wipes whatever the handler
  // stored there. Code that wants to chain handlers has to set the next one after the call.
  s->finishHandler = [s, &second] { s->finishHandler = [&second] { ++second; }; };
  s->Play();
  Run(s, 1);
  EXPECT_TRUE(s->IsStoped());
  EXPECT_FALSE(static_cast<bool>(s->finishHandler));
  EXPECT_EQ(second, 0);
}

TEST_F(SequentialSpriteTest, StopResumeAndPlay) {
  SequentialSprite* s = MakeSequence(4);
  int calls = 0;
  s->finishHandler = [&calls] { ++calls; };
  s->Play();
  Run(s, 2);
  s->Stop();
  // Resume does not undo Stop; it takes Play to go on, and Play continues from frame 2 rather than
  // from the start.
  s->Resume();
  EXPECT_FALSE(s->IsAnimating());
  EXPECT_EQ(Run(s, 1), (std::vector<int>{2}));
  s->Play();
  EXPECT_EQ(Run(s, 2), (std::vector<int>{3, 3}));
  EXPECT_EQ(calls, 1);  // only the pass that ran out calls it, never Stop

  s->SetFrame(9);  // outside the list: stored, nothing new shown
  EXPECT_EQ(s->Frame(), 9);
  EXPECT_EQ(Shown(s), 3);
  s->Pause();
  EXPECT_FALSE(s->IsAnimating());
}

TEST_F(SequentialSpriteTest, RandomPlayStartsInsideTheList) {
  SequentialSprite* s = MakeSequence(6);
  s->RandomPlay();
  EXPECT_TRUE(s->IsAnimating());
  EXPECT_GE(s->Frame(), 0);
  EXPECT_LT(s->Frame(), 6);
  EXPECT_EQ(Shown(s), s->Frame());
}

TEST_F(SequentialSpriteTest, GroupSwitchesListsKeepingTheFrame) {
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    names.push_back("f" + std::to_string(i));
    AddSprite(names.back(), "seq.png", 4, 4, 0, 0, 0, 0);
  }
  SequentialSpriteGroup* g = SpriteManager::Instance()->CreateSequentialSpriteGroup();
  SequentialSprite* s = g->Sprite();
  g->Initiate(names, 2);  // lists f0 f1 f2 and f3 f4 f5
  s->SetSize(1.0f, 1.0f);
  EXPECT_EQ(g->FrameLists().size(), 2u);
  EXPECT_EQ(Shown(s), 0);
  s->SetLoop(true);
  s->Play();
  Run(s, 1);
  g->SetGroup(1);
  EXPECT_EQ(g->GroupIndex(), 1);
  // The frame number 1 is kept, so the next step shows entry 2 of the second list, f5, and the
  // loop then wraps to its entry 0, f3.
  EXPECT_EQ(Shown(s), 1);  // the switch shows nothing until the next step
  EXPECT_EQ(Run(s, 2), (std::vector<int>{5, 3}));
  // -1 and 2 are outside the two lists and 1 is the current one; in all three cases the index
  // stays 1.
  for (int bad : {-1, 1, 2}) {
    g->SetGroup(bad);
    EXPECT_EQ(g->GroupIndex(), 1);
  }
}

class FakeSprite3dTest : public vtest::MySpriteFixture {};

TEST_F(FakeSprite3dTest, ViewFollowsTheHeightOnScreen) {
  AddImage("v0", 4, 4);
  AddImage("v1", 4, 4);
  AddImage("v2", 4, 4);
  engine::GameObject* camObject = engine::GameObject::Create("cam");
  camObject->SetTag("MainCamera");
  auto* cam = camObject->AddComponent<engine::Camera>();
  cam->SetOrthographic(true);
  // The view spans world heights -1 to 1, so a viewport height v lies at world height 2v - 1, the
  // formula used to place the sprite below.
  cam->SetOrthographicSize(1.0f);
  cam->SetAspect(1.0f);
  camObject->transform()->SetPosition({0.0f, 0.0f, -10.0f});

  MySprite* sprite = SpriteManager::Instance()->CreateSprite();
  auto* fake = sprite->gameObject()->AddComponent<FakeSprite3d>();
  engine::LogCapture log;
  fake->Initiate(sprite, {"v0", "v1", "v2", "gone"});
  EXPECT_TRUE(log.Contains("ImageRes doesn't exist: gone"));
  EXPECT_EQ(sprite->Res(), images["v0"]);
  fake->Initiate(sprite, {"v0", "v1", "v2"});

  struct Case {
    float viewportY;
    const char* view;
  };
  // The pairs 0.22 / 0.24 and 0.49 / 0.51 close in on the two heights where the view changes. The
  // order jumps about, so a view cannot pass by being left over from the case before.
  for (const Case& c : {Case{0.4f, "v1"}, Case{0.05f, "v2"}, Case{0.95f, "v0"}, Case{0.24f, "v1"},
                        Case{0.22f, "v2"}, Case{0.49f, "v1"}, Case{0.51f, "v0"}}) {
    sprite->transform()->SetPosition({0.0f, c.viewportY * 2.0f - 1.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(sprite->Res(), images[c.view]) << c.viewportY;
  }
  fake->Clear();
  sprite->transform()->SetPosition({0.0f, -0.9f, 0.0f});
  Frames(1);
  // This height is viewport 0.05, which gave v2 above; v0 is simply what the last case left.
  EXPECT_EQ(sprite->Res(), images["v0"]);
}

}  // namespace
