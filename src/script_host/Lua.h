#pragma once
// The script facade: static helpers the scripts call for what the binding layer does not offer directly or
// would be slow from Lua (attaching modules, a safe null test, objects from assets, toolkit sprites with a
// fallback, plain-number transform and line setters, random numbers, texture resampling, device queries,
// label switches, quitting). Main thread only.
//
// Parameters taken by reference must be live objects: scripts that pass none get a Lua error. Pointer
// parameters may be none; the member says what then happens.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/lua/LuaTable.h"
#include "engine/lua/LuaValue.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class BoxCollider;
class GameObject;
class Object;
class Texture2D;
class Transform;
class UILabel;
class UISprite;
}  // namespace engine

class Lua {
 public:
  static void DontDestroyOnLoad(engine::Object& object);
  // A script table: true when its "gameObject" entry is not a live scene object. An engine object: true
  // once destroyed. Anything else, nil included: true.
  static bool IsNull(const engine::LuaValue& value);
  // The table of the object's LuaBehaviour; none for a missing object or one without a LuaBehaviour.
  static engine::LuaTable GetLua(engine::GameObject* gameObject);
  // Adds a LuaBehaviour switched to the script and answers its table; none for a missing object.
  static engine::LuaTable AttachLua(std::string_view lua, engine::GameObject* gameObject);
  // Switches the object's LuaBehaviour to the script and answers its table; none for a missing object,
  // none (logged) for an object without a LuaBehaviour.
  static engine::LuaTable SetLua(std::string_view lua, engine::GameObject* gameObject);
  // Fits the collider to its object's visible extent: the world sprite's bounds when the object carries
  // one, else the union of the mesh and skinned-mesh renderers' bounds below it. Nothing for a missing
  // collider or one whose own object has a renderer.
  static void AutoScaleCollider(engine::BoxCollider* collider);
  // The object template asset of that name copied into the scene; none when there is no such asset.
  static engine::GameObject* CreateGoFromRes(std::string_view name);
  static engine::GameObject* CreateGoFromRes2(std::string_view name, const engine::Vector3& position,
                                              const engine::Quaternion& rotation);
  // Shows the image through the atlas that holds it; an unknown image shows "back_bk" (logged), and when
  // that is missing too the sprite stays as it was.
  static void SetUISprite(engine::UISprite& sprite, std::string_view name);
  // Resample the texture in place to the size (nearest-neighbour, bilinear).
  static void PointScaleTexture(engine::Texture2D& texture, int width, int height);
  static void BilinearScaleTexture(engine::Texture2D& texture, int width, int height);
  // True when a uniform draw from [0, 1) is below p.
  static bool RandomBool(double p);
  // min + (max - min) x a uniform draw from [0, 1).
  static float RandomFloat(float min, float max);
  // min + the truncation of (max - min) x a uniform draw: from min to max - 1 (min when they are equal).
  static double RandomInt(int32_t min, int32_t max);
  static void QuitGame();
  // Turns the label's emoji flag on; nothing for a missing label.
  static void SupportEmoji(engine::UILabel* label);
  // The global right-to-left flag of labels, and one label's own flag.
  static void SetArabic(bool arabic);
  static void SetArabic2(engine::UILabel& label, bool arabic);

  static void SetTransformPosition(engine::Transform& transform, float x, float y, float z);
  static void SetTransformLocalPosition(engine::Transform& transform, float x, float y, float z);
  static void SetTransformScale(engine::Transform& transform, float x, float y, float z);
  static void SetTransformEulerAngles(engine::Transform& transform, float x, float y, float z);
  static void SetTransformLocalEulerAngles(engine::Transform& transform, float x, float y, float z);
  // World (local) rotation: `angle` degrees about the axis (x, y, z).
  static void SetTransformRotatioAngleAxis(engine::Transform& transform, float angle, float x, float y, float z);
  static void SetTransformLocalRotatioAngleAxis(engine::Transform& transform, float angle, float x, float y,
                                                float z);
  // Local Euler angles set to (angle, 0, 0), (0, angle, 0), (0, 0, angle).
  static void SetTransformLocalRotationX(engine::Transform& transform, float angle);
  static void SetTransformLocalRotationY(engine::Transform& transform, float angle);
  static void SetTransformLocalRotationZ(engine::Transform& transform, float angle);
  static void SetTransformLookAt(engine::Transform& transform, float x, float y, float z);
  static void SetGameObjectPosition(engine::GameObject& gameObject, float x, float y, float z);
  static void SetGameObjectLocalPosition(engine::GameObject& gameObject, float x, float y, float z);
  static void SetGameObjectScale(engine::GameObject& gameObject, float x, float y, float z);
  // Local rotation: `angle` degrees about the world up axis.
  static void SetGameObjectRotationY(engine::GameObject& gameObject, float angle);
  // Makes every particle system in the object and below it (inactive ones too) scale with the hierarchy.
  static void SetParticleScaleAble(engine::GameObject& gameObject);
  // On the object's line renderer (nothing without one): point 0 = from, point 1 = to, width multiplier.
  static void SetSimpleLineRenderer(engine::GameObject& gameObject, const engine::Vector3& from,
                                    const engine::Vector3& to, float width);
  static void SetLineRendererWidth(engine::GameObject& gameObject, float startWidth, float endWidth);
  static void SetLineRendererXYZ(engine::GameObject& gameObject, float x, float y, float z, int index);

  // `GetCPU` and `GetMaxCpuFreq` of the Java class DeviceUtils: empty text when it answers none. A failing
  // Java call is logged and answers "" or 0 here; scripts get it as a Lua error instead.
  static std::string GetCPU();
  static int32_t GetMaxCpuFreq();
  static constexpr const char* kDeviceUtils = "com.vantorplay.device.DeviceUtils";

  // Where AutoScaleCollider reads a world sprite's bounds; the world-visuals subsystem installs it. It
  // answers none for an object without a sprite (the default for every object).
  using SpriteBoundsSource = std::function<std::optional<engine::Bounds>(engine::GameObject& gameObject)>;
  static void SetSpriteBoundsSource(SpriteBoundsSource source);
};
