/*
 * Drives cameras through the frame loop or through Camera::Render and checks which components are
 * called back, and in what order. The Behaviours defined here append short strings to one shared
 * vector, and the tests compare whole sequences of them, so an extra, missing or misplaced call
 * fails. Frames(1) adds the late updates before the render events, while a direct Render gives the
 * render events alone. The fixture empties the vector before each test and resets the active
 * render texture on both sides, since both are static state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraCallbacks.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderTexture.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

std::vector<std::string> events;

// Logs each camera moment it hears, and its late update to show where in the frame they come.
class Probe : public Behaviour, public CameraCallbacks {
 public:
  std::string label = "probe";
  // Both hooks run after their own event is pushed, so whatever a hook triggers, such as a nested
  // render, is listed behind the callback that caused it.
  std::function<void()> onPreRender;
  std::function<void()> onPostRender;

  void LateUpdate() override { events.push_back(label + ":LateUpdate"); }
  void OnPreCull() override { events.push_back(label + ":PreCull:" + CurrentName()); }
  void OnPreRender() override {
    events.push_back(label + ":PreRender");
    if (onPreRender) onPreRender();
  }
  void OnPostRender() override {
    events.push_back(label + ":PostRender");
    if (onPostRender) onPostRender();
  }

  // Gives "none" when no camera is rendering. Building it into the PreCull and Will events proves
  // that Camera::current is already set at those moments.
  static std::string CurrentName() { return Camera::current() ? Camera::current()->gameObject()->name() : "none"; }
};

// Passes the picture on and marks one pixel, so the chain's order shows in the result.
class Marker : public Behaviour, public ImageEffect {
 public:
  std::string label = "marker";
  int markX = 0;
  Color32 mark = Color32(0, 255, 0, 255);
  // Kept after the call so a test can compare how the chain was wired. Holding them does not stop
  // a temporary from counting as returned to the pool.
  std::shared_ptr<RenderTexture> source, destination;

  void OnRenderImage(const std::shared_ptr<RenderTexture>& src, const std::shared_ptr<RenderTexture>& dst) override {
    events.push_back(label + ":RenderImage");
    source = src;
    destination = dst;
    // The copy has to come first: it writes the whole destination and would wipe out a pixel
    // marked before it.
    Graphics::Blit(src, dst);
    Graphics::TargetPixels(dst)->Set(markX, 0, mark);
  }
};

class Watcher : public Behaviour, public RenderObjectCallbacks {
 public:
  void OnWillRenderObject() override { events.push_back("watcher:Will:" + Probe::CurrentName()); }
};

class CameraCallbacksTest : public vtest::EngineTest {
 protected:
  // The base set-up runs first and the base tear-down last, so the texture is reset while the
  // engine environment is up.
  void SetUp() override {
    EngineTest::SetUp();
    events.clear();
    RenderTexture::SetActive(nullptr);
  }
  void TearDown() override {
    RenderTexture::SetActive(nullptr);
    EngineTest::TearDown();
  }

  // The opaque red background stands for the camera's picture: a pixel that reads (255, 0, 0, 255)
  // was cleared by the camera and not marked by an effect.
  static Camera* MakeCamera(const char* name) {
    Camera* camera = GameObject::Create(name)->AddComponent<Camera>();
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color(1, 0, 0, 1));
    return camera;
  }
  // T needs a public label, as Probe and Marker have. Components are added in call order, which
  // the expected sequences depend on.
  template <class T>
  static T* Add(Camera* camera, const char* label) {
    T* t = camera->gameObject()->AddComponent<T>();
    t->label = label;
    return t;
  }
};

}  // namespace

TEST_F(CameraCallbacksTest, ListenersOnTheCameraHearEachRenderInOrder) {
  Camera* camera = MakeCamera("cam");
  Add<Probe>(camera, "a");
  Add<Marker>(camera, "fx");
  Add<Probe>(camera, "b");
  // Disabled, so neither its late update nor any camera callback may appear.
  Add<Probe>(camera, "off")->SetEnabled(false);
  // Enabled but on an object without a camera: it must report its late update and nothing else.
  Probe* elsewhere = GameObject::Create("elsewhere")->AddComponent<Probe>();
  elsewhere->label = "elsewhere";
  GameObject* drawn = GameObject::Create("drawn");
  drawn->AddComponent<MeshFilter>()->SetSharedMesh(std::make_shared<Mesh>());
  drawn->AddComponent<MeshRenderer>();
  drawn->AddComponent<Watcher>();
  GameObject* culled = GameObject::Create("culled");
  // Layer 3 is the one bit cleared in the culling mask below, so this object's Watcher stays
  // silent and only one Will event is expected.
  culled->SetLayer(3);
  culled->AddComponent<MeshRenderer>();
  culled->AddComponent<Watcher>();
  camera->SetCullingMask(~(1u << 3));

  // The events of one render, kept apart from the late updates so the direct Render call can be
  // checked against the same list. The Marker sits between a and b, yet its event follows both
  // PostRender calls.
  const std::vector<std::string> render = {
      "a:PreCull:cam", "b:PreCull:cam",  "watcher:Will:cam", "a:PreRender",
      "b:PreRender",   "a:PostRender",   "b:PostRender",     "fx:RenderImage",
  };
  Frames(1);
  std::vector<std::string> frame = {"a:LateUpdate", "b:LateUpdate", "elsewhere:LateUpdate"};
  frame.insert(frame.end(), render.begin(), render.end());
  EXPECT_EQ(events, frame) << "after the late updates, listeners in component order";
  EXPECT_EQ(Camera::current(), nullptr);

  // Switched off, the camera renders only when asked, with the same callbacks.
  camera->SetEnabled(false);
  events.clear();
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"a:LateUpdate", "b:LateUpdate", "elsewhere:LateUpdate"}));
  events.clear();
  camera->Render();
  EXPECT_EQ(events, render);

  // A listener added later is found; a destroyed one is not called again.
  Add<Probe>(camera, "late");
  // No frame passes between Destroy and Render, so the destroyed effect must be skipped at once.
  Object::Destroy(camera->GetComponent<Marker>());
  events.clear();
  camera->Render();
  EXPECT_EQ(events, (std::vector<std::string>{"a:PreCull:cam", "b:PreCull:cam", "late:PreCull:cam",
                                              "watcher:Will:cam", "a:PreRender", "b:PreRender", "late:PreRender",
                                              "a:PostRender", "b:PostRender", "late:PostRender"}));
}

TEST_F(CameraCallbacksTest, RenderingInsideACallbackNestsAndACameraCannotRenderInsideItself) {
  Camera* outer = MakeCamera("outer");
  Camera* inner = MakeCamera("inner");
  inner->SetEnabled(false);
  auto texture = std::make_shared<RenderTexture>(8, 8);
  inner->SetTargetTexture(texture);
  Probe* outerProbe = Add<Probe>(outer, "outer");
  Add<Probe>(inner, "inner");
  outerProbe->onPreRender = [inner] { inner->Render(); };
  // This call is refused with a single log line and adds no events; if it were let through, each
  // PostRender would start another render without end.
  outerProbe->onPostRender = [outer] {
    EXPECT_EQ(RenderTexture::active(), nullptr) << "the inner render gave the screen back";
    outer->Render();
  };

  LogCapture log;
  outer->Render();
  EXPECT_EQ(events, (std::vector<std::string>{"outer:PreCull:outer", "outer:PreRender", "inner:PreCull:inner",
                                              "inner:PreRender", "inner:PostRender", "outer:PostRender"}));
  EXPECT_EQ(log.Count("cannot render inside itself"), 1u);
  EXPECT_EQ(Camera::current(), nullptr);
  // The outer camera is listed first although the inner one finishes first, so records follow the
  // order in which renders start.
  auto frame = RenderRecorder::Instance().frame();
  ASSERT_EQ(frame.size(), 2u);
  EXPECT_EQ(frame[0].camera.get(), outer);
  EXPECT_EQ(frame[1].camera.get(), inner);
  EXPECT_EQ(frame[1].target, texture);
  EXPECT_EQ(texture->pixels().Get(3, 3), Color32(255, 0, 0, 255));
}

TEST_F(CameraCallbacksTest, ImageEffectsChainThroughTemporariesIntoTheTarget) {
  // Empties the pool left by earlier tests; otherwise the count of two temporaries below would not
  // belong to this chain alone.
  RenderTexture::ReleaseFreeTemporaries();
  Camera* camera = MakeCamera("cam");
  auto target = std::make_shared<RenderTexture>(4, 2);
  camera->SetTargetTexture(target);
  Marker* first = Add<Marker>(camera, "first");
  Marker* second = Add<Marker>(camera, "second");
  second->markX = 1;
  second->mark = Color32(0, 0, 255, 255);

  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"first:RenderImage", "second:RenderImage"}));
  // Two effects need two temporaries: the camera draws into one, first copies it into the other,
  // and second copies that into the target.
  ASSERT_NE(first->source, nullptr);
  EXPECT_NE(first->source, target);
  EXPECT_EQ(first->source->width(), 4);
  EXPECT_NE(first->destination, first->source);
  EXPECT_EQ(second->source, first->destination);
  EXPECT_EQ(second->destination, target);
  // Green at (0, 0) was marked by first and carried on by second, blue at (1, 0) was marked by
  // second, and (2, 1) was touched by neither.
  EXPECT_EQ(target->pixels().Get(0, 0), Color32(0, 255, 0, 255));
  EXPECT_EQ(target->pixels().Get(1, 0), Color32(0, 0, 255, 255));
  EXPECT_EQ(target->pixels().Get(2, 1), Color32(255, 0, 0, 255)) << "the camera's picture came through";
  EXPECT_EQ(RenderTexture::FreeTemporaryCount(), RenderTexture::TemporaryCount()) << "every temporary returned";
  EXPECT_EQ(RenderTexture::TemporaryCount(), 2u);
  // Draws made inside the effects must be recorded under the camera that is rendering.
  for (const RecordedDraw& d : RenderRecorder::Instance().draws()) EXPECT_EQ(d.camera.get(), camera);

  // Without an enabled effect the camera draws straight into its target.
  first->SetEnabled(false);
  second->SetEnabled(false);
  // Wiped to transparent black so that red afterwards can only come from a new clear.
  target->pixels().Fill(Color32(0, 0, 0, 0));
  events.clear();
  Frames(1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(target->pixels().Get(0, 0), Color32(255, 0, 0, 255));
  EXPECT_TRUE(target->pixels().uniform()) << "a full clear touches no pixel memory";

  // An effect switched off by a callback after the camera drew lets the picture through untouched.
  second->SetEnabled(true);
  Probe* probe = Add<Probe>(camera, "p");
  // The effect is still enabled when the camera draws and disabled before effects run. Red at (1,
  // 0), where second would put blue, shows that it was skipped and the picture still arrived.
  probe->onPostRender = [second] { second->SetEnabled(false); };
  target->pixels().Fill(Color32(0, 0, 0, 0));
  Frames(1);
  EXPECT_EQ(target->pixels().Get(1, 0), Color32(255, 0, 0, 255));
  EXPECT_EQ(RenderTexture::FreeTemporaryCount(), RenderTexture::TemporaryCount());
}

TEST_F(CameraCallbacksTest, ACameraDestroyedByItsCallbackStopsRenderingCleanly) {
  RenderTexture::ReleaseFreeTemporaries();
  Camera* camera = MakeCamera("doomed");
  Probe* probe = Add<Probe>(camera, "p");
  Add<Marker>(camera, "fx");
  probe->onPostRender = [camera] { Object::Destroy(camera->gameObject()); };
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"p:LateUpdate", "p:PreCull:doomed", "p:PreRender", "p:PostRender"}))
      << "no image effect after the camera is gone";
  EXPECT_EQ(Camera::current(), nullptr);
  // The render broke off before its enabled effect ran, yet any temporary it took must be back in
  // the pool.
  EXPECT_EQ(RenderTexture::FreeTemporaryCount(), RenderTexture::TemporaryCount());
  events.clear();
  Frames(1);
  EXPECT_TRUE(events.empty());
}
