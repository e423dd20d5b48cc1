/*
 * Renders the scene around the water into two textures that shaders read as global values. Start
 * makes and publishes the textures, each OnWillRenderObject refills them through a hidden camera,
 * and OnDisable removes that camera and switches the keywords off. The textures outlive a disable,
 * so OnEnable only has to publish them again. Keywords and textures are global shader state,
 * shared by all instances.
 */
#include "visuals/Water_DistortionAndBloom.h"

#include "engine/assets/SavedFields.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"

std::shared_ptr<engine::Material> Water_DistortionAndBloom::CheckShaderAndCreateMaterial(
    const std::shared_ptr<engine::Shader>& shader) {
  if (!shader || !shader->isSupported()) return nullptr;
  auto material = std::make_shared<engine::Material>(shader);
  material->SetHideFlags(engine::HideFlags::DontSave);
  return material;
}

void Water_DistortionAndBloom::Start() { CreateGrabTextures(); }

void Water_DistortionAndBloom::CreateGrabTextures() {
  const float factor = RenderTextureResolutoinFactor;
  // The cast drops the fraction: at factor 0.5 a 1125-pixel side becomes 562. Both textures get
  // the same size because they serve together as one camera's colour and depth buffers.
  const int width = static_cast<int>(static_cast<float>(engine::Screen::width()) * factor);
  const int height = static_cast<int>(static_cast<float>(engine::Screen::height()) * factor);
  colorTexture_ = std::make_shared<engine::RenderTexture>(width, height, 0, engine::RenderTextureFormat::Default);
  depthTexture_ = std::make_shared<engine::RenderTexture>(width, height, 8, engine::RenderTextureFormat::Depth);
  PublishGrabTextures();
}

void Water_DistortionAndBloom::PublishGrabTextures() {
  engine::Shader::EnableKeyword("DISTORT_OFF");
  engine::Shader::EnableKeyword("_MOBILEDEPTH_ON");
  engine::Shader::SetGlobalTexture("_GrabTexture", colorTexture_);
  engine::Shader::SetGlobalTexture("_CameraDepthTexture", depthTexture_);
  engine::Shader::SetGlobalFloat("_GrabTextureScale", RenderTextureResolutoinFactor);
}

void Water_DistortionAndBloom::OnEnable() {
  // Disabling switched the keywords off; textures made by an earlier start are published again.
  if (colorTexture_) PublishGrabTextures();
}

void Water_DistortionAndBloom::OnWillRenderObject() {
  if (isActiveAndEnabled()) RenderGrabCamera();
}

void Water_DistortionAndBloom::RenderGrabCamera() {
  engine::Camera* source = engine::Camera::current();
  if (source == nullptr) source = engine::Camera::main();
  // Before Start there are no textures to point the camera at.
  if (source == nullptr || !colorTexture_) return;
  engine::Camera* aux = auxCamera_.get();
  if (!auxObject_) {
    engine::GameObject* object = engine::GameObject::Create("WaterGrabCamera");
    object->SetHideFlags(engine::HideFlags::HideAndDontSave);
    aux = object->AddComponent<engine::Camera>();
    // Disabled, so it does not draw by itself every frame; only the explicit Render call below
    // uses it.
    aux->SetEnabled(false);
    auxObject_ = object;
    auxCamera_ = aux;
  } else {
    // Fetched again from the object, so a camera component that was removed shows up as null and
    // ends the call.
    aux = auxObject_->GetComponent<engine::Camera>();
    auxCamera_ = aux;
  }
  if (aux == nullptr) return;
  // The copy overwrites the hidden camera's settings, so target, depth and mask must be set after
  // it each time. The depth also starts afresh from the source: 0 gives -1 on each call and does
  // not keep sinking.
  aux->CopyFrom(source);
  aux->SetTargetBuffers(colorTexture_, depthTexture_);
  aux->SetDepth(aux->depth() - 1.0f);
  aux->SetCullingMask(CullingMask);
  aux->Render();
}

// Resetting both references makes the next render build a new hidden camera.
void Water_DistortionAndBloom::OnDisable() {
  if (engine::GameObject* object = auxObject_.get()) engine::Object::DestroyImmediate(object);
  auxObject_.Reset();
  auxCamera_.Reset();
  engine::Shader::DisableKeyword("DISTORT_OFF");
  engine::Shader::DisableKeyword("_MOBILEDEPTH_ON");
}

void Water_DistortionAndBloom::ReadSavedFields(const engine::SavedFields& fields) {
  RenderTextureResolutoinFactor = fields.GetFloat("RenderTextureResolutoinFactor", RenderTextureResolutoinFactor);
  // Read as 64 bits because a mask with its top bit set exceeds a signed 32-bit integer: the
  // default is 4294967279. A saved -17 casts to the same mask.
  if (fields.Has("CullingMask"))
    CullingMask = static_cast<uint32_t>(fields.GetInt64("CullingMask", static_cast<int64_t>(CullingMask)));
}
