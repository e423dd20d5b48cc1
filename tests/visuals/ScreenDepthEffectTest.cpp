/*
 * Puts a depth effect on a camera, runs engine frames and reads back from the render recorder the
 * quad drawn with the effect's material. The second texture coordinate of its four vertices must
 * hold the view rays through the near-plane corners, which the fixture works out separately from
 * the camera's lens and orientation. Make comes first, then Frames, then Quads, because the
 * recorder has nothing to show until a frame has run. The last test covers a separate component
 * that switches the main camera to depth mode.
 */
#include "visuals/ScreenDepthEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "support/EngineTest.h"
#include "visuals/SetDepthCamera.h"

namespace {

using engine::Vector3;

// A copy of one recorded draw. The pass starts at -1, so a quad whose pass was left unfilled
// cannot be mistaken for pass 0.
struct Quad {
  std::vector<engine::QuadVertex> vertices;
  int pass = -1;
  engine::Matrix4x4 projection;
};

class ScreenDepthEffectTest : public vtest::EngineTest {
 protected:
  // Builds the camera, the effect and a fresh material. A second call overwrites the stored
  // pointers, so Quads and Corner then refer to the newest camera only.
  void Make(float nearClip, const Vector3& euler) {
    cameraObject_ = engine::GameObject::Create("Cam");
    cameraObject_->SetTag("MainCamera");
    cameraObject_->transform()->SetEulerAngles(euler);
    camera_ = cameraObject_->AddComponent<engine::Camera>();
    camera_->SetNearClipPlane(nearClip);
    effect_ = cameraObject_->AddComponent<ScreenDepthEffect>();
    mat_ = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"));
    effect_->mat = mat_;
  }

  // The effect's quads drawn in the last frame.
  std::vector<Quad> Quads() const {
    std::vector<Quad> out;
    const auto& rec = engine::RenderRecorder::Instance();
    for (const auto& d : rec.draws()) {
      // Matching on the material object itself keeps out quads drawn by anything else in the same
      // frame.
      if (d.kind != engine::DrawKind::Quads || d.material != mat_) continue;
      Quad q;
      q.pass = d.pass;
      q.projection = d.projection;
      // The draws share one vertex array, so a draw's own vertices start at its firstVertex.
      for (size_t i = 0; i < d.vertexCount; ++i) q.vertices.push_back(rec.quadVertices()[d.firstVertex + i]);
      out.push_back(std::move(q));
    }
    return out;
  }

  // The near-plane corner in the quad's vertex order (bottom-left, bottom-right, top-right, top-left).
  Vector3 Corner(int vertex) const {
    const auto* t = cameraObject_->transform();
    const float n = camera_->nearClipPlane();
    // Half the near plane's height: the field of view is a full vertical angle in degrees, so it
    // is halved and turned into radians. At 90 degrees and a near distance of 3 this gives 3 *
    // tan(45°) = 3.
    const float hh = n * std::tan(camera_->fieldOfView() * 0.5f * 3.14159265f / 180.0f);
    const Vector3 r = t->right() * (hh * camera_->aspect());
    const Vector3 u = t->up() * hh;
    const Vector3 f = t->forward() * n;
    const Vector3 corners[4] = {f - r - u, f + r - u, f + r + u, f - r + u};
    return corners[vertex];
  }

  engine::GameObject* cameraObject_ = nullptr;
  engine::Camera* camera_ = nullptr;
  ScreenDepthEffect* effect_ = nullptr;
  std::shared_ptr<engine::Material> mat_;
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(ScreenDepthEffectTest, DrawsOneQuadWithTheCornerRaysScaledToForwardOne) {
  struct Case {
    float nearClip;
    Vector3 euler;
  };
  // A near distance of 1 cannot tell a scaled ray from a raw corner, so 0.3 and 2.0 are tried too;
  // the last case also turns the camera on all three axes.
  for (const Case& c : {Case{1.0f, {0, 0, 0}}, Case{0.3f, {0, 0, 0}}, Case{2.0f, {25, 40, 10}}}) {
    SCOPED_TRACE(c.nearClip);
    Make(c.nearClip, c.euler);
    Frames(1);
    EXPECT_EQ(camera_->depthTextureMode(), engine::DepthTextureMode::Depth);
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    const Quad& q = quads[0];
    EXPECT_EQ(q.pass, 0);
    ASSERT_EQ(q.vertices.size(), 4u);
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vector3 forward = cameraObject_->transform()->forward();
    for (int i = 0; i < 4; ++i) {
      ExpectNear(q.vertices[i].position, Vector3(uv[i][0], uv[i][1], 0));
      ExpectNear(q.vertices[i].uv0, Vector3(uv[i][0], uv[i][1], 0));
      // Every ray is its corner divided by the near distance: the corner itself at a near distance of 1.
      ExpectNear(q.vertices[i].uv1, Corner(i) / c.nearClip);
      // The side and up parts are at right angles to forward, so what remains is near / near = 1.
      EXPECT_NEAR(Vector3::Dot(q.vertices[i].uv1, forward), 1.0f, 1e-4f);
    }
    // Opposite corners mirror each other about the forward axis.
    ExpectNear(q.vertices[3].uv1 + q.vertices[1].uv1, forward * 2.0f);
    // With corners f - r - u and f + r + u, the sum is 2f; dividing by the near distance leaves
    // twice the unit forward vector.
    ExpectNear(q.vertices[2].uv1 + q.vertices[0].uv1, forward * 2.0f);
    // The camera's picture is the material's "_MainTex"; the projection is the unit orthographic one.
    EXPECT_NE(engine::AssetCast<engine::RenderTexture>(mat_->GetTexture("_MainTex")), nullptr);
    // A projection that maps 0..1 onto -1..1 sends the middle of the quad, (0.5, 0.5), to (0, 0).
    const Vector3 centre = q.projection.MultiplyPoint(Vector3(0.5f, 0.5f, 0));
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    // The object pointers from this case are not used again: the next round's Make replaces them
    // before anything reads them.
    engine::Engine::Instance().Reset();
  }
}

TEST_F(ScreenDepthEffectTest, LensSettingsAreReadOnceWhileTheOrientationIsReadEachImage) {
  Make(0.5f, {0, 0, 0});
  Frames(1);
  const Vector3 before = Quads().at(0).vertices.at(3).uv1;
  camera_->SetFieldOfView(90.0f);
  // Had the lens been read again, the ray's upward part would now be tan(45°) = 1, so an unchanged
  // ray shows the first values were kept.
  camera_->SetNearClipPlane(3.0f);
  Frames(1);
  ExpectNear(Quads().at(0).vertices.at(3).uv1, before);
  cameraObject_->transform()->SetEulerAngles(Vector3(0, 90, 0));
  Frames(1);
  // Turned a quarter to the right: the old forward axis is now the right axis.
  const Vector3 turned = Quads().at(0).vertices.at(3).uv1;
  // A yaw of 90 degrees takes (x, y, z) to (z, y, -x), which is what these three checks spell out.
  EXPECT_NEAR(turned.x, before.z, 1e-4f);
  EXPECT_NEAR(turned.y, before.y, 1e-4f);
  EXPECT_NEAR(turned.z, -before.x, 1e-4f);
}

TEST_F(ScreenDepthEffectTest, OnlyWhileEnabledAndPassesThroughWithoutMaterial) {
  Make(1.0f, {0, 0, 0});
  effect_->SetEnabled(false);
  Frames(1);
  EXPECT_TRUE(Quads().empty());
  effect_->SetEnabled(true);
  effect_->mat = nullptr;
  Frames(1);
  size_t blits = 0;
  // Adds 1 for a blit and 0 for other draws. Quads would not help here, as it looks for mat_,
  // which the effect no longer holds.
  for (const auto& d : engine::RenderRecorder::Instance().draws()) blits += d.kind == engine::DrawKind::Blit;
  EXPECT_GE(blits, 1u);
}

TEST_F(ScreenDepthEffectTest, SetDepthCameraPutsTheMainCameraInDepthMode) {
  auto* main = engine::GameObject::Create("Main Camera");
  main->SetTag("MainCamera");
  auto* camera = main->AddComponent<engine::Camera>();
  engine::GameObject::Create("Setter")->AddComponent<SetDepthCamera>();
  // Adding the component changes nothing yet; the mode switches during the following frame.
  EXPECT_EQ(camera->depthTextureMode(), engine::DepthTextureMode::None);
  Frames(1);
  EXPECT_EQ(camera->depthTextureMode(), engine::DepthTextureMode::Depth);
}

}  // namespace
