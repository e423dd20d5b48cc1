/*
 * Checks a camera's coordinate conversions, its pixel rectangle and aspect, the choice of the main
 * camera, a single render into a texture, and the copying of settings. Conversions are tested in
 * three ways: by going there and back, against the matrices, and with numbers that can be worked
 * out by hand. The render test reads both the texture's pixels and what RenderRecorder noted, and
 * each test builds its own cameras on top of the engine fixture.
 */
#include <gtest/gtest.h>

#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/Screen.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class CameraTest : public vtest::EngineTest {
 protected:
  // The camera is moved off the origin and turned about all three axes, so a conversion that mixes
  // up an axis or the order of move and turn cannot pass by luck.
  Camera* MakeCamera(const char* name, bool orthographic) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(Vector3(3, 4, -10));
    go->transform()->SetRotation(Quaternion::Euler(20, 35, 10));
    go->transform()->SetLocalScale(Vector3(2, 3, 4));  // scale plays no part in a view
    Camera* c = go->AddComponent<Camera>();
    c->SetOrthographic(orthographic);
    return c;
  }
};

// The tolerance is absolute and applies to each component separately.
void ExpectNear(const Vector3& a, const Vector3& b, float eps, const char* what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

}  // namespace

TEST_F(CameraTest, WorldScreenAndViewportRoundTrip) {
  for (bool ortho : {false, true}) {
    Camera* c = MakeCamera(ortho ? "ortho" : "persp", ortho);
    // All three points lie in front of the camera, at depths of roughly 7, 16 and 26, so the
    // perspective divide is well defined.
    const Vector3 points[] = {{0, 0, 0}, {5, -2, 7}, {-3, 8, 30}};
    for (const Vector3& p : points) {
      // The z of a screen or viewport point carries the distance along the view direction; without
      // it the way back to the world would be ambiguous.
      const Vector3 screen = c->WorldToScreenPoint(p);
      ExpectNear(c->ScreenToWorldPoint(screen), p, 1e-3f, "screen");
      ExpectNear(c->ViewportToWorldPoint(c->WorldToViewportPoint(p)), p, 1e-3f, "viewport");
      // The ray through the point's screen position passes through the point.
      const Ray ray = c->ScreenPointToRay(screen);
      // The distance is measured from the ray's own origin, not from the camera position, so
      // GetPoint lands on p only if origin and direction are both right.
      const Vector3 toPoint = p - ray.origin;
      ExpectNear(ray.GetPoint(toPoint.magnitude()), p, 1e-3f, "ray");
    }
  }
}

TEST_F(CameraTest, ConversionsAgreeWithTheMatrices) {
  for (bool ortho : {false, true}) {
    Camera* c = MakeCamera("cam", ortho);
    const Vector3 p(2, 1, 9);
    // World to camera to clip space; dividing by w gives -1 to 1, and (v + 1) * 0.5 moves that to
    // the viewport's 0 to 1.
    const Vector4 clip = c->projectionMatrix() * (c->worldToCameraMatrix() * Vector4(p, 1));
    const Vector3 viewport = c->WorldToViewportPoint(p);
    EXPECT_NEAR(viewport.x, (clip.x / clip.w + 1) * 0.5f, 1e-4f);
    EXPECT_NEAR(viewport.y, (clip.y / clip.w + 1) * 0.5f, 1e-4f);
    // Camera space looks down negative z, so the sign is flipped to get a positive depth.
    EXPECT_NEAR(viewport.z, -c->worldToCameraMatrix().MultiplyPoint3x4(p).z, 1e-4f);
  }
}

TEST_F(CameraTest, KnownPointsOfAPlainCamera) {
  // Fixes the screen size that the expected numbers rest on: the centre is (1280 / 2, 720 / 2) =
  // (640, 360).
  Screen::SetResolution(1280, 720);
  Camera* c = GameObject::Create("plain")->AddComponent<Camera>();
  c->SetFieldOfView(90);
  EXPECT_FLOAT_EQ(c->aspect(), 1280.0f / 720.0f);
  ExpectNear(c->WorldToScreenPoint(Vector3(0, 0, 5)), Vector3(640, 360, 5), 1e-3f, "centre");
  // With a 90 degree vertical field the half height at depth 5 is 5 * tan(45) = 5, so y = 5 lies
  // exactly on the top edge, viewport y = 1.
  ExpectNear(c->WorldToViewportPoint(Vector3(0, 5, 5)), Vector3(0.5f, 1, 5), 1e-4f, "top edge");
  const Ray ray = c->ViewportPointToRay(Vector3(0.5f, 0.5f, 0));
  ExpectNear(ray.origin, Vector3(0, 0, 0.3f), 1e-5f, "origin on the near plane");
  ExpectNear(ray.direction(), Vector3::forward, 1e-5f, "forward");

  c->SetOrthographic(true);
  c->SetOrthographicSize(2);
  // The orthographic size is half the view's height: the top right corner is at y = 2 and x = 2 *
  // 1280 / 720, about 3.56, whatever the depth.
  ExpectNear(c->ViewportToWorldPoint(Vector3(1, 1, 3)), Vector3(2 * 1280.0f / 720.0f, 2, 3), 1e-3f, "ortho corner");
  // Even from a corner pixel an orthographic ray runs parallel to the view direction.
  EXPECT_EQ(c->ScreenPointToRay(Vector3(0, 0, 0)).direction(), Vector3::forward);
}

TEST_F(CameraTest, PixelRectFollowsTheTarget) {
  Camera* c = GameObject::Create("cam")->AddComponent<Camera>();
  // 0.5 + 0.75 reaches past 1, so the width is cut to 0.5 while the origin stays.
  c->SetRect(Rect(0.5f, 0, 0.75f, 0.5f));  // clamped to the target
  EXPECT_EQ(c->rect(), Rect(0.5f, 0, 0.5f, 0.5f));
  c->SetTargetTexture(std::make_shared<RenderTexture>(200, 100));
  // On a 200 x 100 target x and width are 0.5 * 200 = 100 and the height is 0.5 * 100 = 50, which
  // gives the aspect 100 / 50 = 2.
  EXPECT_EQ(c->pixelRect(), Rect(100, 0, 100, 50));
  EXPECT_EQ(c->pixelWidth(), 100);
  EXPECT_FLOAT_EQ(c->aspect(), 2.0f);
  // A set aspect overrides the derived one until ResetAspect.
  c->SetAspect(1.5f);
  EXPECT_FLOAT_EQ(c->aspect(), 1.5f);
  c->ResetAspect();
  EXPECT_FLOAT_EQ(c->aspect(), 2.0f);
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
  Camera* other = GameObject::Create("other")->AddComponent<Camera>();
  // An enabled camera without the tag does not count as main.
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject* go = GameObject::Create("main");
  go->SetTag("MainCamera");
  Camera* main = go->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), main);
  EXPECT_EQ(Camera::allCamerasCount(), 2);
  main->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  main->SetEnabled(true);
  // Deactivating the object must hide its camera just as disabling the component does, from both
  // main and the list.
  go->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{other});
  go->SetActive(true);
  Object::Destroy(go);
  Frames(1);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCamerasCount(), 1);
}

TEST_F(CameraTest, RenderDrawsOnceIntoTheGivenTextureAndGivesTheActiveTargetBack) {
  GameObject* world = GameObject::Create("world");
  world->AddComponent<MeshRenderer>();
  GameObject* water = GameObject::Create("water");
  water->SetLayer(4);
  water->AddComponent<MeshRenderer>();
  Camera* c = GameObject::Create("cam")->AddComponent<Camera>();
  c->SetEnabled(false);
  // Clears the bit of layer 4, so water is left out and world is the one recorded renderer.
  c->SetCullingMask(~(1u << 4));
  c->SetClearFlags(CameraClearFlags::SolidColor);
  c->SetBackgroundColor(Color(0, 0, 1, 1));
  auto texture = std::make_shared<RenderTexture>(8, 4);
  c->SetTargetTexture(texture);
  // A texture other than null is made active, so restoring it can be told from merely resetting to
  // the screen.
  auto before = std::make_shared<RenderTexture>(2, 2);
  RenderTexture::SetActive(before);

  c->Render();
  EXPECT_TRUE(texture->IsCreated()) << "made on first use";
  EXPECT_EQ(texture->pixels().Get(7, 3), Color32(0, 0, 255, 255));
  EXPECT_EQ(RenderTexture::active(), before);
  const RecordedCamera* rec = RenderRecorder::Instance().Find(c);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->target, texture);
  ASSERT_EQ(rec->renderers.size(), 1u);
  EXPECT_EQ(rec->renderers[0]->gameObject(), world);

  // A viewport clears only its part; depth-only clearing keeps the colours.
  c->SetBackgroundColor(Color(0, 1, 0, 1));
  // The right half of 8 columns is 4 to 7: column 3 keeps the earlier blue and column 4 turns
  // green.
  c->SetRect(Rect(0.5f, 0, 0.5f, 1));
  c->Render();
  EXPECT_EQ(texture->pixels().Get(3, 0), Color32(0, 0, 255, 255));
  EXPECT_EQ(texture->pixels().Get(4, 0), Color32(0, 255, 0, 255));
  c->SetClearFlags(CameraClearFlags::Depth);
  // The rectangle covers everything again, so a colour clear would have turned column 3 green.
  c->SetRect(Rect(0, 0, 1, 1));
  c->Render();
  EXPECT_EQ(texture->pixels().Get(3, 0), Color32(0, 0, 255, 255));
  // This fixture has no tear-down of its own, so the test resets the static active texture itself.
  RenderTexture::SetActive(nullptr);
}

TEST_F(CameraTest, CopyFromTakesEverySettingAndThePoseButNotTheEnabledState) {
  Camera* from = MakeCamera("from", true);
  from->SetFieldOfView(33);
  from->SetOrthographicSize(7);
  from->SetNearClipPlane(0.5f);
  from->SetFarClipPlane(300);
  from->SetAspect(1.25f);
  from->SetDepth(4);
  from->SetCullingMask(0x0Fu);
  from->SetClearFlags(CameraClearFlags::Depth);
  from->SetBackgroundColor(Color(0.1f, 0.2f, 0.3f, 0.4f));
  from->SetRect(Rect(0.25f, 0, 0.5f, 1));
  auto color = std::make_shared<RenderTexture>(16, 16);
  auto depth = std::make_shared<RenderTexture>(16, 16, 24, RenderTextureFormat::Depth);
  // The first buffer becomes the target texture, the second the separate depth target.
  from->SetTargetBuffers(color, depth);
  from->SetDepthTextureMode(DepthTextureMode::Depth | DepthTextureMode::DepthNormals);
  from->SetRenderingPath(RenderingPath::Forward);

  Camera* to = GameObject::Create("to")->AddComponent<Camera>();
  // The source is enabled, so finding this one still disabled at the end proves that the state was
  // not copied.
  to->SetEnabled(false);
  to->CopyFrom(from);
  EXPECT_TRUE(to->orthographic());
  EXPECT_EQ(to->fieldOfView(), 33);
  EXPECT_EQ(to->orthographicSize(), 7);
  EXPECT_EQ(to->nearClipPlane(), 0.5f);
  EXPECT_EQ(to->farClipPlane(), 300);
  EXPECT_EQ(to->aspect(), 1.25f);
  EXPECT_EQ(to->depth(), 4);
  EXPECT_EQ(to->cullingMask(), 0x0Fu);
  EXPECT_EQ(to->clearFlags(), CameraClearFlags::Depth);
  EXPECT_EQ(to->backgroundColor(), from->backgroundColor());
  EXPECT_EQ(to->rect(), from->rect());
  EXPECT_EQ(to->targetTexture(), color);
  EXPECT_EQ(to->depthTarget(), depth);
  EXPECT_EQ(to->depthTextureMode(), DepthTextureMode::Depth | DepthTextureMode::DepthNormals);
  EXPECT_EQ(to->renderingPath(), RenderingPath::Forward);
  ExpectNear(to->transform()->position(), from->transform()->position(), 1e-5f, "position");
  ExpectNear(to->transform()->forward(), from->transform()->forward(), 1e-5f, "rotation");
  EXPECT_FALSE(to->enabled());
  // Compares a computed result, so pose, projection and target size must all have taken effect
  // together.
  ExpectNear(to->WorldToScreenPoint(Vector3(1, 2, 3)), from->WorldToScreenPoint(Vector3(1, 2, 3)), 1e-3f, "same view");

  to->SetTargetTexture(nullptr);
  EXPECT_EQ(to->depthTarget(), nullptr) << "a new target drops the depth buffer of the old one";
  LogCapture log;
  // A null source logs one error and leaves the settings alone; depth keeps the 4 copied before.
  to->CopyFrom(nullptr);
  EXPECT_EQ(log.Count(LogType::Error), 1u);
  EXPECT_EQ(to->depth(), 4);
}
