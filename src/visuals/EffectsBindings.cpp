/*
 * Describes the visual-effect classes to Lua and enters the component types in the component
 * registry. RegisterEffectsBindings only hands BindEffectsClasses to the binding layer; the
 * classes are bound when that function is called with a registry. Lua deals in bare object
 * pointers while C++ holds shared ones, so the wrappers convert in both directions: Shared on the
 * way in, get() on the way out. KeepScriptMesh supplies an owner for a mesh that is handed to a
 * script.
 */
#include "visuals/EffectsBindings.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "script_host/LuaBehaviourBase.h"
#include "visuals/CameraRenderSensor.h"
#include "visuals/ColorSetter.h"
#include "visuals/DistortionMobileCamera.h"
#include "visuals/Lightbeam.h"
#include "visuals/MatrixLoader.h"
#include "visuals/MeshFramePlayer.h"
#include "visuals/MeshFramePlayerManager.h"
#include "visuals/PreBlurOnce.h"
#include "visuals/ScreenDepthEffect.h"
#include "visuals/ScreenShot.h"
#include "visuals/SetDepthCamera.h"
#include "visuals/Water_DistortionAndBloom.h"
#include "world_map/TerrainScreen_Fog.h"
#include "world_map/TerrainScreen_Scanner.h"

using engine::LuaFunction;

namespace {

// Assets cross as the objects themselves; C++ holds them by shared pointer.
template <class T>
std::shared_ptr<T> Shared(T* asset) {
  // shared_from_this joins the ownership that already exists; a new shared pointer built from the
  // bare one would delete the asset a second time. It needs an asset already held by a shared
  // pointer. The cast is there because the returned pointer may have a base type. Null stays null.
  return asset != nullptr ? std::static_pointer_cast<T>(asset->shared_from_this()) : nullptr;
}

}  // namespace

// Runs in a fixed order: drop the list of an earlier state, drop dead meshes, then check for null
// and for the limit. A null mesh therefore still tidies the list. The list is static and unlocked,
// so calls must come from one thread at a time. A live mesh passed twice takes two places.
engine::Mesh* KeepScriptMesh(engine::LuaState& state, std::shared_ptr<engine::Mesh> mesh) {
  static std::vector<std::shared_ptr<engine::Mesh>> kept;
  static uint64_t keptFor = 0;
  // A new state (the client restarted) starts afresh: the old scripts' meshes go with them.
  if (state.generation() != keptFor) {
    kept.clear();
    keptFor = state.generation();
  }
  // A mesh destroyed by its script is still held here as a dead object; without this step it would
  // count against the limit.
  std::erase_if(kept, [](const std::shared_ptr<engine::Mesh>& m) { return !m->IsAlive(); });
  // Keeps null out of the list, which the step above relies on when it calls IsAlive on each
  // entry.
  if (mesh == nullptr) return nullptr;
  // Tested before adding: with 4095 live the call succeeds and makes 4096, and the next one throws
  // without adding its mesh.
  if (kept.size() >= kScriptMeshLimit)
    throw std::length_error("too many meshes made for scripts (" + std::to_string(kScriptMeshLimit) +
                            " live); destroy some first");
  kept.push_back(mesh);
  return mesh.get();
}

void RegisterEffectsBindings() { engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindEffectsClasses); }

void BindEffectsClasses(engine::LuaRegistry& r) {
  // The lambdas choose between overloads: the color property calls SetColor with a colour alone,
  // the SetColor method with a name as well.
  r.BindClass<engine::Material, engine::Object>("Material")
      .Property("color", [](const engine::Material& m) { return m.color(); },
                [](engine::Material& m, const engine::Color& c) { m.SetColor(c); })
      .Method("SetFloat", [](engine::Material& m, std::string name, float v) { m.SetFloat(name, v); })
      .Method("GetFloat", [](const engine::Material& m, std::string name) { return m.GetFloat(name); })
      .Method("SetInt", [](engine::Material& m, std::string name, int v) { m.SetInt(name, v); })
      .Method("SetColor", [](engine::Material& m, std::string name, const engine::Color& c) { m.SetColor(name, c); })
      .Method("GetColor", [](const engine::Material& m, std::string name) { return m.GetColor(name); })
      .Method("SetTexture",
              [](engine::Material& m, std::string name, engine::Texture2D* t) { m.SetTexture(name, Shared(t)); })
      .Method("EnableKeyword", [](engine::Material& m, std::string k) { m.EnableKeyword(k); })
      .Method("DisableKeyword", [](engine::Material& m, std::string k) { m.DisableKeyword(k); });

  // Getters only, so scripts can read a mesh through these entries but not change it.
  r.BindClass<engine::Mesh, engine::Object>("Mesh")
      .Property("vertexCount", &engine::Mesh::vertexCount)
      .Property("vertices", [](const engine::Mesh& m) { return m.vertices(); })
      .Property("normals", [](const engine::Mesh& m) { return m.normals(); })
      .Property("triangles", [](const engine::Mesh& m) { return m.triangles(); });

  // get() gives the script the material without a share in its ownership.
  r.BindClass<ScreenDepthEffect, engine::Behaviour>("ScreenDepthEffect")
      .Property("mat", [](const ScreenDepthEffect& e) { return e.mat.get(); });
  r.BindClass<TerrainScreen_Fog, ScreenDepthEffect>("TerrainScreen_Fog")
      .Method("GetMaterial", [](const TerrainScreen_Fog& f) { return f.GetMaterial().get(); })
      .Method("Enabled", &TerrainScreen_Fog::Enabled);
  r.BindClass<TerrainScreen_Scanner, ScreenDepthEffect>("TerrainScreen_Scanner")
      .Property("scanRange", &TerrainScreen_Scanner::scanRange, &TerrainScreen_Scanner::scanRange)
      .Method("SetColor", &TerrainScreen_Scanner::SetColor)
      .Method("Show", &TerrainScreen_Scanner::Show)
      .Method("Hide", &TerrainScreen_Scanner::Hide)
      .Method("SetScanData", &TerrainScreen_Scanner::SetScanData);

  r.BindClass<MeshAnimationFrameResource, engine::Object>("MeshAnimationFrameResource")
      .Method("HasAnimation",
              [](const MeshAnimationFrameResource& m, std::string name) { return m.HasAnimation(name); });
  // Play is bound twice so that a script may leave out randomStart. Range limits argument 1 of the
  // entry before it, SetSpeed, to plus or minus kMaxSpeed.
  r.BindClass<MeshFramePlayer, engine::Behaviour>("MeshFramePlayer")
      .Method("Play", [](MeshFramePlayer& p, std::string name) { p.Play(name); })
      .Method("Play", [](MeshFramePlayer& p, std::string name, bool randomStart) { p.Play(name, randomStart); })
      .Method("SetLoop", &MeshFramePlayer::SetLoop)
      .Method("SetSpeed", &MeshFramePlayer::SetSpeed)
      .Range(1, -MeshFramePlayer::kMaxSpeed, MeshFramePlayer::kMaxSpeed)
      .Method("GetSpeed", &MeshFramePlayer::GetSpeed)
      .Method("Stop", &MeshFramePlayer::Stop)
      .Method("Pause", &MeshFramePlayer::Pause)
      .Method("Resume", &MeshFramePlayer::Resume)
      .Method("RegisterCallback",
              [](MeshFramePlayer& p, std::string name, float position, LuaFunction callback) {
                p.RegisterCallback(name, position, FrameCallbacks::CallBack(std::move(callback)));
              })
      .Method("UnRegisterCallback", [](MeshFramePlayer& p, std::string name, LuaFunction callback) {
        // This CallBack is a new object, so the one to remove can only be found by equality, not
        // by identity.
        p.UnRegisterCallback(name, FrameCallbacks::CallBack(std::move(callback)));
      });
  r.BindClass<MeshFramePlayerManager, engine::Behaviour>("MeshFramePlayerManager")
      .StaticProperty("Instance", [] { return MeshFramePlayerManager::Instance(); })
      .StaticProperty("LimitFrameRate", [] { return MeshFramePlayerManager::LimitFrameRate(); },
                      [](bool on) { MeshFramePlayerManager::SetLimitFrameRate(on); })
      .StaticProperty("FrameRate", [] { return MeshFramePlayerManager::FrameRate(); },
                      [](int rate) { MeshFramePlayerManager::SetFrameRate(rate); })
      .Method("GetModelData", [](MeshFramePlayerManager& m, std::string name) { return m.GetModelData(name).get(); })
      .Static("RegistUpdate", [](LuaFunction handler) {
        MeshFramePlayerManager::RegistUpdate(MeshFramePlayerManager::UpdateHandler(std::move(handler)));
      })
      .Static("UnRegistUpdate", [](LuaFunction handler) {
        MeshFramePlayerManager::UnRegistUpdate(MeshFramePlayerManager::UpdateHandler(std::move(handler)));
      });

  r.BindClass<PreBlurOnce, engine::Behaviour>("PreBlurOnce")
      .Property("downsample", &PreBlurOnce::downsample, &PreBlurOnce::downsample)
      .Range(1, 0, PreBlurOnce::kMaxDownsample)
      .Property("blurSize", &PreBlurOnce::blurSize, &PreBlurOnce::blurSize);
  r.BindClass<ScreenShot, engine::Behaviour>("ScreenShot")
      .Method("ShotPicture", [](ScreenShot& s, engine::Texture2D* texture, int x, int y, int width, int height,
                                const std::function<void(engine::Texture2D*)>& callback) {
        // Stays empty when no callback came; wrapping an empty one would throw
        // std::bad_function_call once it was called.
        ScreenShot::Done done;
        // The callback is captured by copy because the parameter is a reference that may not
        // outlive this call.
        if (callback) done = [callback](const std::shared_ptr<engine::Texture2D>& t) { callback(t.get()); };
        s.ShotPicture(Shared(texture), x, y, width, height, std::move(done));
      });
  r.BindClass<Vantor::CameraRenderSensor, LuaBehaviourBase>("Vantor.CameraRenderSensor");
  // Assignment goes through SetColor, so the materials change with the tint.
  r.BindClass<ColorSetter, engine::Behaviour>("ColorSetter")
      .Property("color", [](const ColorSetter& c) { return c.color(); },
                [](ColorSetter& c, const engine::Color& color) { c.SetColor(color); });
}

// Covers more types than BindEffectsClasses: SetDepthCamera, DistortionMobileCamera,
// Water_DistortionAndBloom, Lightbeam and MatrixLoader can be named as components but get no Lua
// class there.
void RegisterEffectsComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<ScreenDepthEffect>("ScreenDepthEffect");
  ComponentRegistry::Register<SetDepthCamera>("SetDepthCamera");
  ComponentRegistry::Register<TerrainScreen_Fog>("TerrainScreen_Fog");
  ComponentRegistry::Register<TerrainScreen_Scanner>("TerrainScreen_Scanner");
  ComponentRegistry::Register<MeshFramePlayer>("MeshFramePlayer");
  ComponentRegistry::Register<MeshFramePlayerManager>("MeshFramePlayerManager");
  ComponentRegistry::Register<PreBlurOnce>("PreBlurOnce");
  ComponentRegistry::Register<ScreenShot>("ScreenShot");
  ComponentRegistry::Register<Vantor::CameraRenderSensor>("Vantor.CameraRenderSensor");
  ComponentRegistry::Register<ColorSetter>("ColorSetter");
  ComponentRegistry::Register<DistortionMobileCamera>("DistortionMobileCamera");
  ComponentRegistry::Register<Water_DistortionAndBloom>("Water_DistortionAndBloom");
  ComponentRegistry::Register<Lightbeam>("Lightbeam");
  ComponentRegistry::Register<MatrixLoader>("MatrixLoader");
  // An asset type, not a component, so it registers through its own function.
  MeshAnimationFrameResource::RegisterAssetType();
}
