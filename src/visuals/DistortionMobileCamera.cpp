/*
 * Builds a second camera that renders into a temporary texture and keeps it in step with the main
 * camera. OnEnable and Update go through Restart, which releases the old objects and starts the
 * Initialize coroutine; that waits for a main camera, creates the auxiliary one and ends in
 * CreateGrabTexture. Until then auxCamera_ is empty and Update does nothing.
 */
#include "visuals/DistortionMobileCamera.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "engine/assets/SavedFields.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"

void DistortionMobileCamera::OnEnable() { Restart(); }

void DistortionMobileCamera::Restart() {
  ReleaseResources();
  // One set-up at a time: a set-up still waiting would make a second camera.
  StopCoroutine(setup_);
  setup_ = StartCoroutine(Initialize());
}

engine::Routine DistortionMobileCamera::Initialize() {
  co_await engine::EndOfFrame{};
  while (!mainCamera_) {
    mainCamera_ = engine::Camera::main();
    // This wait also follows a successful lookup, so the loop tests the camera again a frame later
    // before it is used.
    co_await engine::EndOfFrame{};
  }
  engine::Camera* main = mainCamera_.get();
  if (main == nullptr) co_return;
  engine::GameObject* object = engine::GameObject::Create("RenderTextureCamera");
  auxObject_ = object;
  engine::Camera* aux = object->AddComponent<engine::Camera>();
  auxCamera_ = aux;
  // Copy first: the setters after it replace some of the copied values.
  aux->CopyFrom(main);
  aux->SetDepth(main->depth() - 1.0f);
  aux->SetClearFlags(engine::CameraClearFlags::Depth);
  aux->SetCullingMask(CullingMask);
  aux->SetRenderingPath(RenderingPath);
  object->transform()->SetParent(main->transform());
  CreateGrabTexture();
}

void DistortionMobileCamera::CreateGrabTexture() {
  // Rounded to the nearest pixel, halves upward: a width of 1125 at scale 0.5 gives 563.
  const int width = static_cast<int>(std::lround(static_cast<float>(engine::Screen::width()) * TextureScale));
  const int height = static_cast<int>(std::lround(static_cast<float>(engine::Screen::height()) * TextureScale));
  grabTexture_ = engine::RenderTexture::GetTemporary(width, height, 16, RenderTextureFormat);
  if (!grabTexture_->IsCreated()) grabTexture_->Create();
  grabTexture_->DiscardContents();
  grabTexture_->SetFilterMode(FilterMode);
  if (engine::Camera* aux = auxCamera_.get()) aux->SetTargetTexture(grabTexture_);
  engine::Shader::SetGlobalTexture("_GrabTextureMobile", grabTexture_);
}

void DistortionMobileCamera::Update() {
  engine::Camera* aux = auxCamera_.get();
  // Also the state while Initialize is still waiting; restarting here would begin the wait anew
  // every frame.
  if (aux == nullptr) return;
  if (!grabTexture_ || !grabTexture_->IsCreated()) {
    Restart();
    // aux belongs to the object that Restart has just given up, so it must not be used below.
    return;
  }
  const engine::Camera* main = mainCamera_.get();
  aux->SetEnabled(main != nullptr && main->enabled());
}

void DistortionMobileCamera::ReleaseResources() {
  // Detach the texture from the camera before it is released as a temporary.
  if (engine::Camera* aux = auxCamera_.get()) aux->SetTargetTexture(nullptr);
  if (engine::GameObject* object = auxObject_.get()) engine::Object::Destroy(object);
  auxObject_.Reset();
  auxCamera_.Reset();
  mainCamera_.Reset();
  if (grabTexture_) {
    engine::RenderTexture::ReleaseTemporary(grabTexture_);
    grabTexture_.reset();
    engine::Shader::SetGlobalTexture("_GrabTextureMobile", nullptr);
  }
}

void DistortionMobileCamera::OnDestroy() { ReleaseResources(); }

void DistortionMobileCamera::ReadSavedFields(const engine::SavedFields& fields) {
  TextureScale = fields.GetFloat("TextureScale", TextureScale);
  // Read as 64 bits and cut to 32, so a signed value works too: a saved -17 becomes 0xFFFFFFEF,
  // every bit but bit 4.
  if (fields.Has("CullingMask"))
    CullingMask = static_cast<uint32_t>(fields.GetInt64("CullingMask", static_cast<int64_t>(CullingMask)));
  // Enumerations are saved by value; a value outside the enumeration keeps the default.
  auto readEnum = [&fields](const char* name, int lo, int hi, auto& out) {
    if (!fields.Has(name)) return;
    const int64_t v = fields.GetInt64(name, static_cast<int64_t>(out));
    if (v >= lo && v <= hi) {
      out = static_cast<std::remove_reference_t<decltype(out)>>(v);
    } else {
      engine::Log::Warning(std::string(name) + " " + std::to_string(v) + " is not a known value in " + fields.where());
    }
  };
  readEnum("RenderTextureFormat", 0, static_cast<int>(engine::RenderTextureFormat::RFloat), RenderTextureFormat);
  readEnum("FilterMode", 0, static_cast<int>(engine::FilterMode::Trilinear), FilterMode);
  readEnum("RenderingPath", static_cast<int>(engine::RenderingPath::UsePlayerSettings),
           static_cast<int>(engine::RenderingPath::DeferredShading), RenderingPath);
}
