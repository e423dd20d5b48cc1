/*
 * Carries out the script helpers as thin static calls into the engine, adding null checks,
 * fallbacks and conversions on the way. The module helpers reach a scene object's `LuaBehaviour`
 * and hand back its table; the creation helpers look a template up by name and instantiate it;
 * sprite setting goes through the atlas that holds the image. The state kept here is one
 * replaceable function, set by `SetSpriteBoundsSource` and asked by `AutoScaleCollider`. Install
 * it before colliders of sprite objects are fitted, since without it the fit uses the renderers
 * below the object.
 */
#include "script_host/Lua.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/io/Application.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureScale.h"
#include "engine/ui/UIAtlasComponent.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "foundation/Logger.h"
#include "foundation/MathUtils.h"
#include "resources/BundleManager.h"
#include "resources/ResManager.h"
#include "script_host/LuaBehaviour.h"

namespace {

constexpr std::string_view kFallbackSprite = "back_bk";

// Made on first use and never destroyed, so it can be set or asked during start-up and shutdown
// regardless of the order in which statics are built and destroyed.
Lua::SpriteBoundsSource& SpriteBounds() {
  static auto* source = new Lua::SpriteBoundsSource();
  return *source;
}

// With a `ResManager` its answer is final, even when it finds nothing; `BundleManager` is asked
// just while no `ResManager` exists.
std::shared_ptr<engine::ObjectTemplate> TemplateOf(std::string_view name) {
  if (ResManager* res = ResManager::Instance()) return res->GetAsset<engine::ObjectTemplate>(name);
  return BundleManager::Instance().GetAsset<engine::ObjectTemplate>(name);
}

// Depth first below `t`: the first renderer's bounds start the box, later ones enlarge it.
void AddRendererBounds(const engine::Transform& t, engine::Bounds& box) {
  for (engine::Transform* child : t.children()) {
    engine::GameObject* go = child->gameObject();
    engine::Renderer* renderer = go->GetComponent<engine::MeshRenderer>();
    if (renderer == nullptr) renderer = go->GetComponent<engine::SkinnedMeshRenderer>();
    if (renderer != nullptr) {
      const engine::Bounds b = renderer->bounds();
      // Size zero marks a box that has not been started. Enlarging the initial zero box instead
      // would pull the origin into the result: one renderer spanning x 10 to 12 would give 0 to
      // 12.
      if (box.size() == engine::Vector3::zero) {
        box = b;
      } else {
        box.Encapsulate(b);
      }
    }
    AddRendererBounds(*child, box);
  }
}

// Divisor for the collider size: a scale of practically 0 becomes 1, so a flattened axis keeps the
// measured size and is not divided by zero.
float ScaleOrOne(float s) { return std::fabs(s) < 1e-5f ? 1.0f : s; }

bool TrySetSprite(engine::UISprite& sprite, std::string_view name) {
  ResManager* res = ResManager::Instance();
  // Without a `ResManager`, or without an atlas for the name, the sprite is left untouched;
  // `SetUISprite` relies on this when the fallback fails too.
  engine::UIAtlasComponent* atlas = res != nullptr ? res->GetAtlas(name) : nullptr;
  if (atlas == nullptr) return false;
  sprite.SetSpriteName(std::string(name));
  sprite.SetAtlas(atlas->atlas());
  return true;
}

}  // namespace

void Lua::DontDestroyOnLoad(engine::Object& object) { engine::Object::DontDestroyOnLoad(&object); }

bool Lua::IsNull(const engine::LuaValue& value) {
  switch (value.type()) {
    case engine::LuaValue::Type::Table: {
      const engine::LuaValue go = value.AsTable().Get("gameObject");
      // The cast yields null both for a null pointer and for an object of another class, so a
      // table whose entry is, say, a component counts as null too.
      return dynamic_cast<engine::GameObject*>(go.AsObject()) == nullptr;
    }
    case engine::LuaValue::Type::Object: return value.AsObject() == nullptr;
    default: return true;
  }
}

engine::LuaTable Lua::GetLua(engine::GameObject* gameObject) {
  if (gameObject == nullptr) return {};
  LuaBehaviour* behaviour = gameObject->GetComponent<LuaBehaviour>();
  return behaviour != nullptr ? behaviour->LuaTable() : engine::LuaTable();
}

// Adds a component each time, even when the object already carries a `LuaBehaviour`; `SetLua` is
// the call that reuses one. `SetScript` also invokes the module's `Awake` once there is a table,
// so that has run before the table is returned.
engine::LuaTable Lua::AttachLua(std::string_view lua, engine::GameObject* gameObject) {
  if (gameObject == nullptr) return {};
  LuaBehaviour* behaviour = gameObject->AddComponent<LuaBehaviour>();
  behaviour->SetScript(lua);
  return behaviour->LuaTable();
}

engine::LuaTable Lua::SetLua(std::string_view lua, engine::GameObject* gameObject) {
  if (gameObject == nullptr) return {};
  LuaBehaviour* behaviour = gameObject->GetComponent<LuaBehaviour>();
  if (behaviour == nullptr) {
    Logger::LogError("LuaBehaviour.SetLua error! No LuaBehaviour in:" + gameObject->name());
    return {};
  }
  // Naming the script already in use changes nothing: `SetScript` returns at once, and the caller
  // gets the table without a second `Awake`.
  behaviour->SetScript(lua);
  return behaviour->LuaTable();
}

void Lua::AutoScaleCollider(engine::BoxCollider* collider) {
  if (collider == nullptr || !collider->IsAlive()) return;
  engine::GameObject* go = collider->gameObject();
  if (go->GetComponent<engine::Renderer>() != nullptr) return;
  engine::Bounds box(engine::Vector3::zero, engine::Vector3::zero);
  // The source may be an empty std::function, and calling one would throw std::bad_function_call,
  // hence the test first.
  std::optional<engine::Bounds> sprite = SpriteBounds() ? SpriteBounds()(*go) : std::nullopt;
  if (sprite) {
    box = *sprite;
  } else {
    AddRendererBounds(*go->transform(), box);
  }
  engine::Transform* t = go->transform();
  collider->SetCenter(box.center - t->position());
  const engine::Vector3 scale = t->localScale();
  // The object's local scale is divided out of the measured size, axis by axis: a box 6 wide on an
  // object scaled by 2 gives a collider size of 3.
  const engine::Vector3 size = box.size();
  collider->SetSize(
      engine::Vector3(size.x / ScaleOrOne(scale.x), size.y / ScaleOrOne(scale.y), size.z / ScaleOrOne(scale.z)));
}

engine::GameObject* Lua::CreateGoFromRes(std::string_view name) {
  std::shared_ptr<engine::ObjectTemplate> source = TemplateOf(name);
  return source != nullptr ? engine::Instantiate(source) : nullptr;
}

engine::GameObject* Lua::CreateGoFromRes2(std::string_view name, const engine::Vector3& position,
                                          const engine::Quaternion& rotation) {
  std::shared_ptr<engine::ObjectTemplate> source = TemplateOf(name);
  return source != nullptr ? engine::Instantiate(source, position, rotation) : nullptr;
}

void Lua::SetUISprite(engine::UISprite& sprite, std::string_view name) {
  if (TrySetSprite(sprite, name)) return;
  Logger::LogWarning("No atlas for: " + std::string(name) + " Use default name instead: " + std::string(kFallbackSprite));
  TrySetSprite(sprite, kFallbackSprite);
}

void Lua::PointScaleTexture(engine::Texture2D& texture, int width, int height) {
  engine::TextureScale::Point(texture, width, height);
}

void Lua::BilinearScaleTexture(engine::Texture2D& texture, int width, int height) {
  engine::TextureScale::Bilinear(texture, width, height);
}

bool Lua::RandomBool(double p) { return MathUtils::RandomBool(p); }

float Lua::RandomFloat(float min, float max) { return MathUtils::Random(min, max); }

// With min 5 and max 10 the span is 5, the draw gives 0 to 4 and the result is 5 to 9. A max below
// min works downwards: from 10 to 5 the truncation gives 0 to -4, so the result is 10 to 6.
double Lua::RandomInt(int32_t min, int32_t max) {
  // Taken in 64 bits, as the difference of two 32-bit values can overflow: from -2000000000 to
  // 2000000000 it is 4000000000.
  const int64_t span = int64_t(max) - int64_t(min);
  if (span >= std::numeric_limits<int32_t>::min() && span <= std::numeric_limits<int32_t>::max()) {
    // MathUtils::Random(n) is the truncation of n x a uniform draw, worked in doubles.
    return static_cast<double>(min) + MathUtils::Random(static_cast<int32_t>(span));
  }
  // A span wider than 32 bits: the draw is read at 31 bits, still below 1.
  const double u = MathUtils::Random(std::numeric_limits<int32_t>::max()) /
                   static_cast<double>(std::numeric_limits<int32_t>::max());
  // The draw is at most 2147483646 / 2147483647, so the truncated product does not reach the span
  // and `max` itself is not returned.
  return static_cast<double>(min) + std::trunc(static_cast<double>(span) * u);
}

void Lua::QuitGame() { engine::Application::Quit(); }

void Lua::SupportEmoji(engine::UILabel* label) {
  if (label != nullptr) label->SetSupportEmoji(true);
}

void Lua::SetArabic(bool arabic) { engine::UILabel::globalArabic = arabic; }

void Lua::SetArabic2(engine::UILabel& label, bool arabic) { label.SetArabic(arabic); }

void Lua::SetTransformPosition(engine::Transform& t, float x, float y, float z) { t.SetPosition({x, y, z}); }

void Lua::SetTransformLocalPosition(engine::Transform& t, float x, float y, float z) { t.SetLocalPosition({x, y, z}); }

void Lua::SetTransformScale(engine::Transform& t, float x, float y, float z) { t.SetLocalScale({x, y, z}); }

void Lua::SetTransformEulerAngles(engine::Transform& t, float x, float y, float z) { t.SetEulerAngles({x, y, z}); }

void Lua::SetTransformLocalEulerAngles(engine::Transform& t, float x, float y, float z) {
  t.SetLocalEulerAngles({x, y, z});
}

void Lua::SetTransformRotatioAngleAxis(engine::Transform& t, float angle, float x, float y, float z) {
  t.SetRotation(engine::Quaternion::AngleAxis(angle, engine::Vector3(x, y, z)));
}

void Lua::SetTransformLocalRotatioAngleAxis(engine::Transform& t, float angle, float x, float y, float z) {
  t.SetLocalRotation(engine::Quaternion::AngleAxis(angle, engine::Vector3(x, y, z)));
}

// Sets all three local angles, so the X, Y and Z setters replace each other: X 30 followed by Y 45
// leaves (0, 45, 0).
void Lua::SetTransformLocalRotationX(engine::Transform& t, float angle) { t.SetLocalEulerAngles({angle, 0, 0}); }

void Lua::SetTransformLocalRotationY(engine::Transform& t, float angle) { t.SetLocalEulerAngles({0, angle, 0}); }

void Lua::SetTransformLocalRotationZ(engine::Transform& t, float angle) { t.SetLocalEulerAngles({0, 0, angle}); }

void Lua::SetTransformLookAt(engine::Transform& t, float x, float y, float z) { t.LookAt(engine::Vector3(x, y, z)); }

void Lua::SetGameObjectPosition(engine::GameObject& go, float x, float y, float z) {
  go.transform()->SetPosition({x, y, z});
}

void Lua::SetGameObjectLocalPosition(engine::GameObject& go, float x, float y, float z) {
  go.transform()->SetLocalPosition({x, y, z});
}

void Lua::SetGameObjectScale(engine::GameObject& go, float x, float y, float z) {
  go.transform()->SetLocalScale({x, y, z});
}

// Replaces the whole local rotation, so an earlier tilt about another axis is lost.
void Lua::SetGameObjectRotationY(engine::GameObject& go, float angle) {
  go.transform()->SetLocalRotation(engine::Quaternion::AngleAxis(angle, engine::Vector3::up));
}

void Lua::SetParticleScaleAble(engine::GameObject& go) {
  for (engine::ParticleSystem* ps : go.GetComponentsInChildren<engine::ParticleSystem>(true))
    ps->SetScalingMode(engine::ParticleSystemScalingMode::Hierarchy);
}

void Lua::SetSimpleLineRenderer(engine::GameObject& go, const engine::Vector3& from, const engine::Vector3& to,
                                float width) {
  engine::LineRenderer* line = go.GetComponent<engine::LineRenderer>();
  if (line == nullptr) return;
  // Points 0 and 1 must exist before they are set. A line with more points keeps its count, and
  // those after the second stay where they were.
  if (line->positionCount() < 2) line->SetPositionCount(2);
  line->SetPosition(0, from);
  line->SetPosition(1, to);
  line->SetWidthMultiplier(width);
}

void Lua::SetLineRendererWidth(engine::GameObject& go, float startWidth, float endWidth) {
  engine::LineRenderer* line = go.GetComponent<engine::LineRenderer>();
  if (line == nullptr) return;
  line->SetStartWidth(startWidth);
  line->SetEndWidth(endWidth);
}

void Lua::SetLineRendererXYZ(engine::GameObject& go, float x, float y, float z, int index) {
  engine::LineRenderer* line = go.GetComponent<engine::LineRenderer>();
  if (line != nullptr) line->SetPosition(index, engine::Vector3(x, y, z));
}

std::string Lua::GetCPU() {
  try {
    return engine::JavaBridge::CallStatic<std::string>(kDeviceUtils, "GetCPU");
  } catch (const engine::JavaException& e) {
    Logger::LogError(std::string("Lua.GetCPU: ") + e.what());
    return {};
  }
}

int32_t Lua::GetMaxCpuFreq() {
  try {
    return engine::JavaBridge::CallStatic<int32_t>(kDeviceUtils, "GetMaxCpuFreq");
  } catch (const engine::JavaException& e) {
    Logger::LogError(std::string("Lua.GetMaxCpuFreq: ") + e.what());
    return 0;
  }
}

// Replaces the earlier source; an empty function brings back the renderer-based fit for every
// object.
void Lua::SetSpriteBoundsSource(SpriteBoundsSource source) { SpriteBounds() = std::move(source); }
