/*
 * Start caches the camera's projection values; OnRenderImage combines them with the camera's
 * current axes into four corner rays and draws the picture through the material on one quad. A
 * later change of the camera's field of view does not reach the rays by itself.
 */
#include "visuals/ScreenDepthEffect.h"

#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/Transform.h"
#include "engine/render/GL.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"

void ScreenDepthEffect::Start() {
  engine::Camera* cam = GetComponent<engine::Camera>();
  camera = cam;
  if (cam == nullptr) return;
  cameraTransform = cam->transform();
  cam->SetDepthTextureMode(engine::DepthTextureMode::Depth);
  fieldOfView = cam->fieldOfView();
  nearClip = cam->nearClipPlane();
  aspect = cam->aspect();
  // Half the height of the near plane; tan takes half the angle in radians, so 90 degrees and a
  // near distance of 0.5 give 0.5.
  halfHeight = nearClip * std::tan(fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
}

void ScreenDepthEffect::OnRenderImage(const std::shared_ptr<engine::RenderTexture>& source,
                                      const std::shared_ptr<engine::RenderTexture>& destination) {
  engine::Transform* t = cameraTransform.get();
  if (mat == nullptr || t == nullptr || nearClip == 0.0f) {
    // Nothing to draw the effect with: the picture passes through unchanged.
    engine::Graphics::Blit(source, destination);
    return;
  }
  const engine::Vector3 toRight = t->right() * (halfHeight * aspect);
  const engine::Vector3 toTop = t->up() * halfHeight;
  const engine::Vector3 f = t->forward() * nearClip;
  const engine::Vector3 topLeft = f - toRight + toTop;
  const engine::Vector3 topRight = f + toRight + toTop;
  const engine::Vector3 bottomLeft = f - toTop - toRight;
  const engine::Vector3 bottomRight = f + toRight - toTop;
  // The four corner vectors are equally long, so one scale serves them all and amounts to dividing
  // each by the near distance. With half height 0.5, near distance 0.5 and aspect 2, the top-left
  // corner (-1, 0.5, 0.5) along right, up and forward becomes (-2, 1, 1).
  const float scale = topLeft.magnitude() / nearClip;
  rays_[0] = bottomLeft.normalized() * scale;
  rays_[1] = bottomRight.normalized() * scale;
  rays_[2] = topRight.normalized() * scale;
  rays_[3] = topLeft.normalized() * scale;

  engine::RenderTexture::SetActive(destination);
  mat->SetTexture("_MainTex", source);
  engine::GL::PushMatrix();
  engine::GL::LoadOrtho();
  mat->SetPass(0);
  engine::GL::Begin(engine::GL::QUADS);
  static const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    engine::GL::MultiTexCoord2(0, corners[i][0], corners[i][1]);
    engine::GL::MultiTexCoord(1, rays_[i]);
    // Vertex3 emits the vertex with the coordinates set so far, so it comes last.
    engine::GL::Vertex3(corners[i][0], corners[i][1], 0.0f);
  }
  engine::GL::End();
  engine::GL::PopMatrix();
}

void ScreenDepthEffect::ReadSavedFields(const engine::SavedFields& fields) {
  if (fields.Has("mat")) mat = fields.GetAsset<engine::Material>("mat");
}
