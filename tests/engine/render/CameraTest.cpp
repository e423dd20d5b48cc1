#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class CameraTest : public vtest::EngineTest {
 protected:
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

void ExpectNear(const Vector3& a, const Vector3& b, float eps, const char* what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

}  // namespace

TEST_F(CameraTest, WorldScreenAndViewportRoundTrip) {
  for (bool ortho : {false, true}) {
    Camera* c = MakeCamera(ortho ? "ortho" : "persp", ortho);
    const Vector3 points[] = {{0, 0, 0}, {5, -2, 7}, {-3, 8, 30}};
    for (const Vector3& p : points) {
      const Vector3 screen = c->WorldToScreenPoint(p);
      ExpectNear(c->ScreenToWorldPoint(screen), p, 1e-3f, "screen");
      ExpectNear(c->ViewportToWorldPoint(c->WorldToViewportPoint(p)), p, 1e-3f, "viewport");
      // The ray through the point's screen position passes through the point.
      const Ray ray = c->ScreenPointToRay(screen);
      const Vector3 toPoint = p - ray.origin;
      ExpectNear(ray.GetPoint(toPoint.magnitude()), p, 1e-3f, "ray");
    }
  }
}

TEST_F(CameraTest, ConversionsAgreeWithTheMatrices) {
  for (bool ortho : {false, true}) {
    Camera* c = MakeCamera("cam", ortho);
    const Vector3 p(2, 1, 9);
    const Vector4 clip = c->projectionMatrix() * (c->worldToCameraMatrix() * Vector4(p, 1));
    const Vector3 viewport = c->WorldToViewportPoint(p);
    EXPECT_NEAR(viewport.x, (clip.x / clip.w + 1) * 0.5f, 1e-4f);
    EXPECT_NEAR(viewport.y, (clip.y / clip.w + 1) * 0.5f, 1e-4f);
    EXPECT_NEAR(viewport.z, -c->worldToCameraMatrix().MultiplyPoint3x4(p).z, 1e-4f);
  }
}

TEST_F(CameraTest, KnownPointsOfAPlainCamera) {
  Screen::SetResolution(1280, 720);
  Camera* c = GameObject::Create("plain")->AddComponent<Camera>();
  c->SetFieldOfView(90);
  EXPECT_FLOAT_EQ(c->aspect(), 1280.0f / 720.0f);
  ExpectNear(c->WorldToScreenPoint(Vector3(0, 0, 5)), Vector3(640, 360, 5), 1e-3f, "centre");
  ExpectNear(c->WorldToViewportPoint(Vector3(0, 5, 5)), Vector3(0.5f, 1, 5), 1e-4f, "top edge");
  const Ray ray = c->ViewportPointToRay(Vector3(0.5f, 0.5f, 0));
  ExpectNear(ray.origin, Vector3(0, 0, 0.3f), 1e-5f, "origin on the near plane");
  ExpectNear(ray.direction(), Vector3::forward, 1e-5f, "forward");

  c->SetOrthographic(true);
  c->SetOrthographicSize(2);
  ExpectNear(c->ViewportToWorldPoint(Vector3(1, 1, 3)), Vector3(2 * 1280.0f / 720.0f, 2, 3), 1e-3f, "ortho corner");
  EXPECT_EQ(c->ScreenPointToRay(Vector3(0, 0, 0)).direction(), Vector3::forward);
}

TEST_F(CameraTest, PixelRectFollowsTheTarget) {
  Camera* c = GameObject::Create("cam")->AddComponent<Camera>();
  c->SetRect(Rect(0.5f, 0, 0.75f, 0.5f));  // clamped to the target
  EXPECT_EQ(c->rect(), Rect(0.5f, 0, 0.5f, 0.5f));
  c->SetTargetTexture(std::make_shared<RenderTexture>(200, 100));
  EXPECT_EQ(c->pixelRect(), Rect(100, 0, 100, 50));
  EXPECT_EQ(c->pixelWidth(), 100);
  EXPECT_FLOAT_EQ(c->aspect(), 2.0f);
  c->SetAspect(1.5f);
  EXPECT_FLOAT_EQ(c->aspect(), 1.5f);
  c->ResetAspect();
  EXPECT_FLOAT_EQ(c->aspect(), 2.0f);
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
  Camera* other = GameObject::Create("other")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject* go = GameObject::Create("main");
  go->SetTag("MainCamera");
  Camera* main = go->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), main);
  EXPECT_EQ(Camera::allCamerasCount(), 2);
  main->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  main->SetEnabled(true);
  go->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{other});
  go->SetActive(true);
  Object::Destroy(go);
  Frames(1);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCamerasCount(), 1);
}
