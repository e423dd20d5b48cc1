/*
 * Describes the engine's objects, maths types and services to a LuaRegistry so that scripts can
 * use them. Register runs six binding functions in turn, and these chain calls that pair a script
 * name with a C++ member, a lambda or a piece of Lua source. Component lookups take a type name at
 * run time and walk a GameObject's components with ComponentRegistry::IsA. Repeating a name, as
 * with LookAt or GetInt, adds an overload with another parameter list. What is declared goes into
 * the registry passed in; no state is kept here.
 */
#include "engine/lua/EngineBindings.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Font.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/io/Application.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/log/Log.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTimers.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWidget.h"

namespace engine {
namespace {

// Returns the first match in the order components() yields, so of two matching components the
// earlier one wins. The result is a borrowed pointer, null without a match. Whether the GameObject
// is active plays no part, unlike in FindComponentInChildren.
Component* FindComponent(const GameObject* go, std::string_view type) {
  // The Component binding of GetComponent passes c.gameObject() straight in, so a null owner ends
  // here as no match instead of being dereferenced.
  if (go == nullptr) return nullptr;
  for (Component* c : go->components())
    if (ComponentRegistry::IsA(c, type)) return c;
  return nullptr;
}

// Gathers the matches in component order, where FindComponent stops at the first. No match and a
// null go both give an empty vector, so callers need no null check.
std::vector<Component*> FindComponents(const GameObject* go, std::string_view type) {
  std::vector<Component*> out;
  if (go == nullptr) return out;
  for (Component* c : go->components())
    if (ComponentRegistry::IsA(c, type)) out.push_back(c);
  return out;
}

// Depth-first search that tries go itself, then each child's whole subtree, and stops at the first
// hit. If go has an inactive child B followed by an active child C, both holding a match, the
// result is C's component with includeInactive false and B's with it true. A deep match under the
// first child beats a shallow one under the second.
Component* FindComponentInChildren(const GameObject* go, std::string_view type, bool includeInactive) {
  // Turning back at an inactive object skips its whole subtree, since nothing below it can be
  // active in the hierarchy. The null test comes first because the second half dereferences go.
  if (go == nullptr || (!includeInactive && !go->activeInHierarchy())) return nullptr;
  if (Component* c = FindComponent(go, type)) return c;
  for (Transform* child : go->transform()->children())
    if (Component* c = FindComponentInChildren(child->gameObject(), type, includeInactive)) return c;
  return nullptr;
}

// Builds a component from its type name and gives it to the GameObject. This free function can be
// bound as a method because its first parameter, the GameObject, takes the place of self.
Component* AddComponentByName(GameObject& go, std::string_view type) {
  std::unique_ptr<Component> c = ComponentRegistry::Create(type);
  // A name for which Create yields nothing ends here, before the GameObject is touched, and the
  // message carries that name. The std::string is needed because a string_view cannot be joined to
  // a literal with +.
  if (c == nullptr) throw std::invalid_argument("no component type '" + std::string(type) + "' can be added");
  // The move hands ownership over and leaves c empty; the caller gets a plain pointer that it must
  // not delete.
  return go.AddComponent(std::move(c));
}

// Binds the scene classes. A member pointer serves where one C++ function fits as it stands; a
// lambda picks among overloads or adapts the arguments. Taking a function's address loses its
// default arguments, so a shorter call form needs its own lambda.
void BindObjects(LuaRegistry& r) {
  r.BindClass<Object>("Object")
      .Property("name", &Object::name, &Object::SetName)
      .Method("GetInstanceID", &Object::GetInstanceID)
      .Static("Destroy", &Object::Destroy)
      .Static("DontDestroyOnLoad", &Object::DontDestroyOnLoad);

  // The two constructors serve calls without and with a name. gameObject returns the object
  // itself, so a script can write x.gameObject whether x is a GameObject or a component. active
  // writes through SetActive but reads activeSelf, so it reports the object's own flag, not
  // activeInHierarchy.
  r.BindClass<GameObject, Object>("GameObject")
      .Constructor([] { return GameObject::Create(); })
      .Constructor([](std::string name) { return GameObject::Create(std::move(name)); })
      .Static("Find", &GameObject::Find)
      .Static("FindWithTag", &GameObject::FindWithTag)
      .Static("FindGameObjectsWithTag", &GameObject::FindGameObjectsWithTag)
      .Property("transform", &GameObject::transform)
      .Property("gameObject", [](GameObject& go) { return &go; })
      .Property("active", &GameObject::activeSelf, &GameObject::SetActive)
      .Property("activeSelf", &GameObject::activeSelf)
      .Property("activeInHierarchy", &GameObject::activeInHierarchy)
      .Property("layer", &GameObject::layer, &GameObject::SetLayer)
      .Property("tag", &GameObject::tag, &GameObject::SetTag)
      .Method("SetActive", &GameObject::SetActive)
      .Method("CompareTag", &GameObject::CompareTag)
      .Method("GetComponent", [](const GameObject& go, std::string_view type) { return FindComponent(&go, type); })
      .Method("GetComponents", [](const GameObject& go, std::string_view type) { return FindComponents(&go, type); })
      .Method("GetComponentInChildren",
              [](const GameObject& go, std::string_view type) { return FindComponentInChildren(&go, type, false); })
      .Method("GetComponentInChildren",
              [](const GameObject& go, std::string_view type, bool includeInactive) {
                return FindComponentInChildren(&go, type, includeInactive);
              })
      .Method("AddComponent", &AddComponentByName);

  // A component forwards GetComponent to its GameObject, so a script can reach sibling components
  // from either side. tag has no setter here although GameObject's has one, so scripts change it
  // through c.gameObject.tag.
  r.BindClass<Component, Object>("Component")
      .Property("gameObject", &Component::gameObject)
      .Property("transform", &Component::transform)
      .Property("tag", &Component::tag)
      .Method("CompareTag", &Component::CompareTag)
      .Method("GetComponent",
              [](const Component& c, std::string_view type) { return FindComponent(c.gameObject(), type); });

  r.BindClass<Behaviour, Component>("Behaviour")
      .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
      .Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);

  // Bound ahead of Transform, whose Translate and Rotate overloads take a Space argument.
  r.BindEnum<Space>("Space").Field("World", Space::World).Field("Self", Space::Self);

  // Overloads sharing a name must differ in argument count or types. LookAt(Vector3) and
  // LookAt(Transform) both take one argument, and Rotate(x, y, z) and Rotate(axis, angle, space)
  // both take three, so there the types decide. The number forms pack their arguments into a
  // Vector3 and end in the same C++ call as the vector forms. Assigning parent makes the same
  // SetParent(parent) call as the one-argument method.
  r.BindClass<Transform, Component>("Transform")
      .Property("position", &Transform::position, &Transform::SetPosition)
      .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
      .Property("rotation", &Transform::rotation, &Transform::SetRotation)
      .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
      .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
      .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("lossyScale", &Transform::lossyScale)
      .Property("right", &Transform::right)
      .Property("up", &Transform::up)
      .Property("forward", &Transform::forward)
      .Property("parent", &Transform::parent, [](Transform& t, Transform* parent) { t.SetParent(parent); })
      .Property("root", &Transform::root)
      .Property("childCount", &Transform::childCount)
      .Property("hasChanged", &Transform::hasChanged, &Transform::SetHasChanged)
      .Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent); })
      .Method("SetParent", [](Transform& t, Transform* parent, bool worldPositionStays) {
        t.SetParent(parent, worldPositionStays);
      })
      .Method("Find", &Transform::Find)
      .Method("GetChild", &Transform::GetChild)
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("DetachChildren", &Transform::DetachChildren)
      .Method("IsChildOf", [](const Transform& t, const Transform* other) { return t.IsChildOf(other); })
      .Method("LookAt", [](Transform& t, const Vector3& point) { t.LookAt(point); })
      .Method("LookAt", [](Transform& t, const Vector3& point, const Vector3& up) { t.LookAt(point, up); })
      .Method("LookAt", [](Transform& t, const Transform& target) { t.LookAt(&target); })
      .Method("LookAt", [](Transform& t, const Transform& target, const Vector3& up) { t.LookAt(&target, up); })
      .Method("Translate", [](Transform& t, const Vector3& d) { t.Translate(d); })
      .Method("Translate", [](Transform& t, const Vector3& d, Space space) { t.Translate(d, space); })
      .Method("Translate", [](Transform& t, float x, float y, float z) { t.Translate(Vector3(x, y, z)); })
      .Method("Translate",
              [](Transform& t, float x, float y, float z, Space space) { t.Translate(Vector3(x, y, z), space); })
      .Method("Rotate", [](Transform& t, const Vector3& euler) { t.Rotate(euler); })
      .Method("Rotate", [](Transform& t, const Vector3& euler, Space space) { t.Rotate(euler, space); })
      .Method("Rotate", [](Transform& t, float x, float y, float z) { t.Rotate(Vector3(x, y, z)); })
      .Method("Rotate", [](Transform& t, float x, float y, float z, Space space) { t.Rotate(Vector3(x, y, z), space); })
      .Method("Rotate",
              [](Transform& t, const Vector3& axis, float angle, Space space) { t.Rotate(axis, angle, space); })
      .Method("RotateAround", &Transform::RotateAround)
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
      .Method("TransformDirection", &Transform::TransformDirection)
      .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
      .Method("TransformVector", &Transform::TransformVector)
      .Method("InverseTransformVector", &Transform::InverseTransformVector);
}

// Binds the vectors as value types, mostly from Lua source, so that much of their arithmetic runs
// without a call into C++. The snippets use mt and sqrt without defining them; whatever loads them
// has to put those names in scope. To the C++ compiler, body and signature are plain text, so a
// mistake surfaces in Lua, and a formula changed in the C++ class does not reach them. Keep the
// lua delimiter on the raw strings: the __tostring formats contain the characters that would end
// an undelimited one.
void BindVectors(LuaRegistry& r) {
  // Vectors are Lua tables: after b = a both names share one table, Set changes it for both, and
  // Clone gives a separate one. normalized of (3, 4) has m = 5 and gives (0.6, 0.8), while a
  // length of 1e-5 or less gives (0, 0) and avoids dividing by zero. Lerp clamps t, so t = 1.5
  // ends at b. The swap in __mul turns 2 * v into v * 2; two vectors multiply by component, so (2,
  // 3) * (4, 5) is (8, 15).
  r.BindValue<Vector2>("Vector2")
      .Lua(LuaPlace::Function, "New", "(number, number) -> Vector2",
           "function(x, y) return setmetatable({x = x or 0, y = y or 0}, mt) end")
      .Lua(LuaPlace::Method, "Set", "(number, number)", "function(v, x, y) v.x = x; v.y = y end")
      .Lua(LuaPlace::Method, "Clone", "() -> Vector2", "function(v) return setmetatable({x = v.x, y = v.y}, mt) end")
      .Lua(LuaPlace::Getter, "sqrMagnitude", "number", "function(v) return v.x * v.x + v.y * v.y end")
      .Lua(LuaPlace::Getter, "magnitude", "number", "function(v) return sqrt(v.x * v.x + v.y * v.y) end")
      .Lua(LuaPlace::Getter, "normalized", "Vector2", R"lua(function(v)
        local m = sqrt(v.x * v.x + v.y * v.y)
        if m > 1e-5 then return setmetatable({x = v.x / m, y = v.y / m}, mt) end
        return setmetatable({x = 0, y = 0}, mt)
      end)lua")
      .Lua(LuaPlace::Function, "Dot", "(Vector2, Vector2) -> number", "function(a, b) return a.x * b.x + a.y * b.y end")
      .Lua(LuaPlace::Function, "Distance", "(Vector2, Vector2) -> number", R"lua(function(a, b)
        local dx, dy = a.x - b.x, a.y - b.y
        return sqrt(dx * dx + dy * dy)
      end)lua")
      .Lua(LuaPlace::Function, "Lerp", "(Vector2, Vector2, number) -> Vector2", R"lua(function(a, b, t)
        if t < 0 then t = 0 elseif t > 1 then t = 1 end
        return setmetatable({x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t}, mt)
      end)lua")
      .Static("Angle", &Vector2::Angle)
      .Lua(LuaPlace::Operator, "__add", "(Vector2, Vector2) -> Vector2",
           "function(a, b) return setmetatable({x = a.x + b.x, y = a.y + b.y}, mt) end")
      .Lua(LuaPlace::Operator, "__sub", "(Vector2, Vector2) -> Vector2",
           "function(a, b) return setmetatable({x = a.x - b.x, y = a.y - b.y}, mt) end")
      .Lua(LuaPlace::Operator, "__mul", "(Vector2 | number, number | Vector2) -> Vector2", R"lua(function(a, b)
        if type(a) == "number" then a, b = b, a end
        if type(b) == "number" then return setmetatable({x = a.x * b, y = a.y * b}, mt) end
        return setmetatable({x = a.x * b.x, y = a.y * b.y}, mt)
      end)lua")
      .Lua(LuaPlace::Operator, "__div", "(Vector2, number) -> Vector2",
           "function(a, d) return setmetatable({x = a.x / d, y = a.y / d}, mt) end")
      .Lua(LuaPlace::Operator, "__unm", "(Vector2) -> Vector2",
           "function(a) return setmetatable({x = -a.x, y = -a.y}, mt) end")
      .Lua(LuaPlace::Operator, "__eq", "(Vector2, Vector2) -> boolean", R"lua(function(a, b)
        local dx, dy = a.x - b.x, a.y - b.y
        return dx * dx + dy * dy < 1e-10
      end)lua")
      .Lua(LuaPlace::Operator, "__tostring", "(Vector2) -> string",
           R"lua(function(v) return string.format("(%.2f, %.2f)", v.x, v.y) end)lua")
      .Field("zero", Vector2::zero)
      .Field("one", Vector2::one)
      .Field("up", Vector2::up)
      .Field("down", Vector2::down)
      .Field("left", Vector2::left)
      .Field("right", Vector2::right);

  // Multiplying two Vector3 raises an error, and level 2 places it at the line that multiplied;
  // Scale is the component-wise product. Normalize changes the vector in place and returns
  // nothing, whereas normalized builds a new one. == holds when the squared distance is below
  // 1e-10, so (0, 0, 0) equals (0.000001, 0, 0), yet as table keys they stay distinct. Cross of
  // (1, 0, 0) and (0, 1, 0) is (0, 0, 1).
  r.BindValue<Vector3>("Vector3")
      .Lua(LuaPlace::Function, "New", "(number, number, number) -> Vector3",
           "function(x, y, z) return setmetatable({x = x or 0, y = y or 0, z = z or 0}, mt) end")
      .Lua(LuaPlace::Method, "Set", "(number, number, number)", "function(v, x, y, z) v.x = x; v.y = y; v.z = z end")
      .Lua(LuaPlace::Method, "Clone", "() -> Vector3",
           "function(v) return setmetatable({x = v.x, y = v.y, z = v.z}, mt) end")
      .Lua(LuaPlace::Method, "Normalize", "()", R"lua(function(v)
        local m = sqrt(v.x * v.x + v.y * v.y + v.z * v.z)
        if m > 1e-5 then v.x = v.x / m; v.y = v.y / m; v.z = v.z / m else v.x = 0; v.y = 0; v.z = 0 end
      end)lua")
      .Lua(LuaPlace::Getter, "sqrMagnitude", "number", "function(v) return v.x * v.x + v.y * v.y + v.z * v.z end")
      .Lua(LuaPlace::Getter, "magnitude", "number", "function(v) return sqrt(v.x * v.x + v.y * v.y + v.z * v.z) end")
      .Lua(LuaPlace::Getter, "normalized", "Vector3", R"lua(function(v)
        local m = sqrt(v.x * v.x + v.y * v.y + v.z * v.z)
        if m > 1e-5 then return setmetatable({x = v.x / m, y = v.y / m, z = v.z / m}, mt) end
        return setmetatable({x = 0, y = 0, z = 0}, mt)
      end)lua")
      .Lua(LuaPlace::Function, "Dot", "(Vector3, Vector3) -> number",
           "function(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end")
      .Lua(LuaPlace::Function, "Cross", "(Vector3, Vector3) -> Vector3", R"lua(function(a, b)
        return setmetatable({x = a.y * b.z - a.z * b.y, y = a.z * b.x - a.x * b.z, z = a.x * b.y - a.y * b.x}, mt)
      end)lua")
      .Lua(LuaPlace::Function, "Distance", "(Vector3, Vector3) -> number", R"lua(function(a, b)
        local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
        return sqrt(dx * dx + dy * dy + dz * dz)
      end)lua")
      .Lua(LuaPlace::Function, "Lerp", "(Vector3, Vector3, number) -> Vector3", R"lua(function(a, b, t)
        if t < 0 then t = 0 elseif t > 1 then t = 1 end
        return setmetatable({x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t, z = a.z + (b.z - a.z) * t}, mt)
      end)lua")
      .Lua(LuaPlace::Function, "Scale", "(Vector3, Vector3) -> Vector3",
           "function(a, b) return setmetatable({x = a.x * b.x, y = a.y * b.y, z = a.z * b.z}, mt) end")
      .Static("Angle", &Vector3::Angle)
      .Static("MoveTowards", &Vector3::MoveTowards)
      .Static("Project", &Vector3::Project)
      .Static("ClampMagnitude", &Vector3::ClampMagnitude)
      .Lua(LuaPlace::Operator, "__add", "(Vector3, Vector3) -> Vector3",
           "function(a, b) return setmetatable({x = a.x + b.x, y = a.y + b.y, z = a.z + b.z}, mt) end")
      .Lua(LuaPlace::Operator, "__sub", "(Vector3, Vector3) -> Vector3",
           "function(a, b) return setmetatable({x = a.x - b.x, y = a.y - b.y, z = a.z - b.z}, mt) end")
      .Lua(LuaPlace::Operator, "__mul", "(Vector3 | number, number | Vector3) -> Vector3", R"lua(function(a, b)
        if type(a) == "number" then a, b = b, a end
        if type(b) ~= "number" then error("a Vector3 multiplies by a number", 2) end
        return setmetatable({x = a.x * b, y = a.y * b, z = a.z * b}, mt)
      end)lua")
      .Lua(LuaPlace::Operator, "__div", "(Vector3, number) -> Vector3",
           "function(a, d) return setmetatable({x = a.x / d, y = a.y / d, z = a.z / d}, mt) end")
      .Lua(LuaPlace::Operator, "__unm", "(Vector3) -> Vector3",
           "function(a) return setmetatable({x = -a.x, y = -a.y, z = -a.z}, mt) end")
      .Lua(LuaPlace::Operator, "__eq", "(Vector3, Vector3) -> boolean", R"lua(function(a, b)
        local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
        return dx * dx + dy * dy + dz * dz < 1e-10
      end)lua")
      .Lua(LuaPlace::Operator, "__tostring", "(Vector3) -> string",
           R"lua(function(v) return string.format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z) end)lua")
      .Field("zero", Vector3::zero)
      .Field("one", Vector3::one)
      .Field("up", Vector3::up)
      .Field("down", Vector3::down)
      .Field("left", Vector3::left)
      .Field("right", Vector3::right)
      .Field("forward", Vector3::forward)
      .Field("back", Vector3::back);

  // Here w is an ordinary fourth part: New defaults it to 0, not to 1 as for Quaternion, and it
  // counts in Dot, magnitude and ==. Thus (1, 1, 1, 1) has magnitude 2. Lerp is the C++ function,
  // so how it treats t is decided there.
  r.BindValue<Vector4>("Vector4")
      .Lua(LuaPlace::Function, "New", "(number, number, number, number) -> Vector4",
           "function(x, y, z, w) return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 0}, mt) end")
      .Lua(LuaPlace::Method, "Set", "(number, number, number, number)",
           "function(v, x, y, z, w) v.x = x; v.y = y; v.z = z; v.w = w end")
      .Lua(LuaPlace::Getter, "sqrMagnitude", "number",
           "function(v) return v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w end")
      .Lua(LuaPlace::Getter, "magnitude", "number",
           "function(v) return sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w) end")
      .Lua(LuaPlace::Function, "Dot", "(Vector4, Vector4) -> number",
           "function(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end")
      .Static("Lerp", &Vector4::Lerp)
      .Lua(LuaPlace::Operator, "__add", "(Vector4, Vector4) -> Vector4",
           "function(a, b) return setmetatable({x = a.x + b.x, y = a.y + b.y, z = a.z + b.z, w = a.w + b.w}, mt) end")
      .Lua(LuaPlace::Operator, "__sub", "(Vector4, Vector4) -> Vector4",
           "function(a, b) return setmetatable({x = a.x - b.x, y = a.y - b.y, z = a.z - b.z, w = a.w - b.w}, mt) end")
      .Lua(LuaPlace::Operator, "__mul", "(Vector4 | number, number | Vector4) -> Vector4", R"lua(function(a, b)
        if type(a) == "number" then a, b = b, a end
        return setmetatable({x = a.x * b, y = a.y * b, z = a.z * b, w = a.w * b}, mt)
      end)lua")
      .Lua(LuaPlace::Operator, "__div", "(Vector4, number) -> Vector4",
           "function(a, d) return setmetatable({x = a.x / d, y = a.y / d, z = a.z / d, w = a.w / d}, mt) end")
      .Lua(LuaPlace::Operator, "__unm", "(Vector4) -> Vector4",
           "function(a) return setmetatable({x = -a.x, y = -a.y, z = -a.z, w = -a.w}, mt) end")
      .Lua(LuaPlace::Operator, "__eq", "(Vector4, Vector4) -> boolean", R"lua(function(a, b)
        local dx, dy, dz, dw = a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w
        return dx * dx + dy * dy + dz * dz + dw * dw < 1e-10
      end)lua")
      .Lua(LuaPlace::Operator, "__tostring", "(Vector4) -> string",
           R"lua(function(v) return string.format("(%.2f, %.2f, %.2f, %.2f)", v.x, v.y, v.z, v.w) end)lua")
      .Field("zero", Vector4::zero)
      .Field("one", Vector4::one);
}

// Binds rotations, colours and rectangles. Some snippets return another type than the one being
// bound and take its metatable from meta by name, as Rect.center does for Vector2. That lookup
// runs when the snippet is called, so the entry has to exist by then.
void BindRotationsAndColours(LuaRegistry& r) {
  // New defaults w to 1, so New() is the identity. __mul checks the right operand: if its
  // metatable is mt, the product is a rotation that applies b first, then a; otherwise b is
  // rotated as a vector. For a = (0, 0.7071, 0, 0.7071), a quarter turn about y, and b = (0, 0,
  // 1), t is (1.4142, 0, 0) and the result (1, 0, 0). v * q reaches Vector3's operator instead and
  // raises its error. == uses the absolute dot product because q and -q are the same rotation; it
  // presumes unit length.
  r.BindValue<Quaternion>("Quaternion")
      .Lua(LuaPlace::Function, "New", "(number, number, number, number) -> Quaternion",
           "function(x, y, z, w) return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 1}, mt) end")
      .Lua(LuaPlace::Method, "Set", "(number, number, number, number)",
           "function(q, x, y, z, w) q.x = x; q.y = y; q.z = z; q.w = w end")
      .Property("eulerAngles", [](const Quaternion& q) { return q.eulerAngles(); })
      .Property("normalized", [](const Quaternion& q) { return q.normalized(); })
      .Static("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); })
      .Static("Euler", [](const Vector3& angles) { return Quaternion::Euler(angles); })
      .Static("AngleAxis", &Quaternion::AngleAxis)
      .Static("LookRotation", [](const Vector3& forward) { return Quaternion::LookRotation(forward); })
      .Static("LookRotation", &Quaternion::LookRotation)
      .Static("FromToRotation", &Quaternion::FromToRotation)
      .Static("Inverse", &Quaternion::Inverse)
      .Static("Slerp", &Quaternion::Slerp)
      .Static("Lerp", &Quaternion::Lerp)
      .Static("RotateTowards", &Quaternion::RotateTowards)
      .Static("Angle", &Quaternion::Angle)
      .Lua(LuaPlace::Function, "Dot", "(Quaternion, Quaternion) -> number",
           "function(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end")
      .Lua(LuaPlace::Operator, "__mul", "(Quaternion, Quaternion | Vector3) -> Quaternion | Vector3", R"lua(function(a, b)
        if getmetatable(b) == mt then
          return setmetatable({
            x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            y = a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            z = a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z}, mt)
        end
        -- q * v: v + w t + u x t with u = (x, y, z), t = 2 u x v
        local tx = 2 * (a.y * b.z - a.z * b.y)
        local ty = 2 * (a.z * b.x - a.x * b.z)
        local tz = 2 * (a.x * b.y - a.y * b.x)
        return setmetatable({
          x = b.x + a.w * tx + (a.y * tz - a.z * ty),
          y = b.y + a.w * ty + (a.z * tx - a.x * tz),
          z = b.z + a.w * tz + (a.x * ty - a.y * tx)}, meta.Vector3)
      end)lua")
      .Lua(LuaPlace::Operator, "__eq", "(Quaternion, Quaternion) -> boolean",
           "function(a, b) return abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 1 - 1e-6 end")
      .Lua(LuaPlace::Operator, "__tostring", "(Quaternion) -> string",
           R"lua(function(q) return string.format("(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w) end)lua")
      .Field("identity", Quaternion::identity);

  // New defaults alpha to 1, so New(1, 0, 0) is opaque. Alpha joins in the arithmetic like the
  // other channels: New(1, 1, 1) * 0.5 gives 0.5 in all four, so it fades as well as darkens. Sums
  // are not clamped and can pass 1; Lerp clamps t, not the channels.
  r.BindValue<Color>("Color")
      .Lua(LuaPlace::Function, "New", "(number, number, number, number) -> Color",
           "function(r, g, b, a) return setmetatable({r = r or 0, g = g or 0, b = b or 0, a = a or 1}, mt) end")
      .Lua(LuaPlace::Function, "Lerp", "(Color, Color, number) -> Color", R"lua(function(x, y, t)
        if t < 0 then t = 0 elseif t > 1 then t = 1 end
        return setmetatable({r = x.r + (y.r - x.r) * t, g = x.g + (y.g - x.g) * t,
                             b = x.b + (y.b - x.b) * t, a = x.a + (y.a - x.a) * t}, mt)
      end)lua")
      .Lua(LuaPlace::Operator, "__add", "(Color, Color) -> Color",
           "function(x, y) return setmetatable({r = x.r + y.r, g = x.g + y.g, b = x.b + y.b, a = x.a + y.a}, mt) end")
      .Lua(LuaPlace::Operator, "__sub", "(Color, Color) -> Color",
           "function(x, y) return setmetatable({r = x.r - y.r, g = x.g - y.g, b = x.b - y.b, a = x.a - y.a}, mt) end")
      .Lua(LuaPlace::Operator, "__mul", "(Color | number, Color | number) -> Color", R"lua(function(x, y)
        if type(x) == "number" then x, y = y, x end
        if type(y) == "number" then return setmetatable({r = x.r * y, g = x.g * y, b = x.b * y, a = x.a * y}, mt) end
        return setmetatable({r = x.r * y.r, g = x.g * y.g, b = x.b * y.b, a = x.a * y.a}, mt)
      end)lua")
      .Lua(LuaPlace::Operator, "__div", "(Color, number) -> Color",
           "function(x, d) return setmetatable({r = x.r / d, g = x.g / d, b = x.b / d, a = x.a / d}, mt) end")
      .Lua(LuaPlace::Operator, "__eq", "(Color, Color) -> boolean", R"lua(function(x, y)
        local dr, dg, db, da = x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a
        return dr * dr + dg * dg + db * db + da * da < 1e-10
      end)lua")
      .Lua(LuaPlace::Operator, "__tostring", "(Color) -> string",
           R"lua(function(c) return string.format("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a) end)lua")
      .Field("white", Color::white)
      .Field("black", Color::black)
      .Field("red", Color::red)
      .Field("green", Color::green)
      .Field("blue", Color::blue)
      .Field("yellow", Color::yellow)
      .Field("cyan", Color::cyan)
      .Field("magenta", Color::magenta)
      .Field("gray", Color::gray)
      .Field("grey", Color::grey)
      .Field("clear", Color::clear);

  // MinMaxRect(1, 2, 4, 6) stores width 3 and height 4. Contains includes the minimum edges and
  // leaves out the maximum ones: (0, 0, 10, 10) holds the point (0, 0) but not (10, 5), so two
  // rects side by side do not both claim their shared edge. It reads just x and y, hence a Vector3
  // works too. Overlaps is strict, so rects that merely touch do not overlap. == compares exactly,
  // without the tolerance the vectors use.
  r.BindValue<Rect>("Rect")
      .Lua(LuaPlace::Function, "New", "(number, number, number, number) -> Rect",
           "function(x, y, w, h) return setmetatable({x = x or 0, y = y or 0, width = w or 0, height = h or 0}, mt) end")
      .Lua(LuaPlace::Function, "MinMaxRect", "(number, number, number, number) -> Rect",
           "function(x0, y0, x1, y1) return setmetatable({x = x0, y = y0, width = x1 - x0, height = y1 - y0}, mt) end")
      .Lua(LuaPlace::Getter, "xMin", "number", "function(r) return r.x end")
      .Lua(LuaPlace::Getter, "yMin", "number", "function(r) return r.y end")
      .Lua(LuaPlace::Getter, "xMax", "number", "function(r) return r.x + r.width end")
      .Lua(LuaPlace::Getter, "yMax", "number", "function(r) return r.y + r.height end")
      .Lua(LuaPlace::Getter, "center", "Vector2",
           "function(r) return setmetatable({x = r.x + r.width * 0.5, y = r.y + r.height * 0.5}, meta.Vector2) end")
      .Lua(LuaPlace::Getter, "size", "Vector2",
           "function(r) return setmetatable({x = r.width, y = r.height}, meta.Vector2) end")
      .Lua(LuaPlace::Getter, "position", "Vector2",
           "function(r) return setmetatable({x = r.x, y = r.y}, meta.Vector2) end")
      .Lua(LuaPlace::Method, "Contains", "(Vector2 | Vector3) -> boolean", R"lua(function(r, p)
        return p.x >= r.x and p.x < r.x + r.width and p.y >= r.y and p.y < r.y + r.height
      end)lua")
      .Lua(LuaPlace::Method, "Overlaps", "(Rect) -> boolean", R"lua(function(r, o)
        return o.x + o.width > r.x and o.x < r.x + r.width and o.y + o.height > r.y and o.y < r.y + r.height
      end)lua")
      .Lua(LuaPlace::Operator, "__eq", "(Rect, Rect) -> boolean",
           "function(a, b) return a.x == b.x and a.y == b.y and a.width == b.width and a.height == b.height end")
      .Lua(LuaPlace::Operator, "__tostring", "(Rect) -> string", R"lua(function(r)
        return string.format("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height)
      end)lua")
      .Field("zero", Rect::zero);
}

void BindServices(LuaRegistry& r) {
  // These are getters, so a read fetches the current value, while a copy that a script keeps goes
  // out of date. timeScale alone has a setter.
  r.BindStatic("Time")
      .Property("deltaTime", &Time::deltaTime)
      .Property("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .Property("time", &Time::time)
      .Property("unscaledTime", &Time::unscaledTime)
      .Property("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .Property("frameCount", &Time::frameCount)
      .Property("timeScale", &Time::timeScale, &Time::SetTimeScale);

  // Taking a LuaValue lets scripts log more than strings, since ToDisplayString makes the text.
  // The stack trace stays empty because the Log helpers do not pass one. LogError records an error
  // and does not itself raise one in the script.
  r.BindStatic("Debug")
      .Function("Log", [](const LuaValue& message) { Log::Info(message.ToDisplayString()); })
      .Function("LogWarning", [](const LuaValue& message) { Log::Warning(message.ToDisplayString()); })
      .Function("LogError", [](const LuaValue& message) { Log::Error(message.ToDisplayString()); });

  // Scripts can name just the platforms listed, so a value added to the C++ enum needs a Field
  // here too.
  r.BindEnum<RuntimePlatform>("RuntimePlatform")
      .Field("Android", RuntimePlatform::Android)
      .Field("IPhonePlayer", RuntimePlatform::IPhonePlayer)
      .Field("LinuxPlayer", RuntimePlatform::LinuxPlayer);
  r.BindStatic("Application")
      .Property("platform", &Application::platform)
      .Property("persistentDataPath", &Application::persistentDataPath);

  // Each getter is bound twice: the lambda serves GetInt(key) and relies on the C++ default, the
  // function address serves GetInt(key, default). Without the lambda a call with just the key
  // would match no overload.
  r.BindStatic("PlayerPrefs")
      .Function("GetInt", [](const std::string& key) { return PlayerPrefs::GetInt(key); })
      .Function("GetInt", &PlayerPrefs::GetInt)
      .Function("SetInt", &PlayerPrefs::SetInt)
      .Function("GetFloat", [](const std::string& key) { return PlayerPrefs::GetFloat(key); })
      .Function("GetFloat", &PlayerPrefs::GetFloat)
      .Function("SetFloat", &PlayerPrefs::SetFloat)
      .Function("GetString", [](const std::string& key) { return PlayerPrefs::GetString(key); })
      .Function("GetString", &PlayerPrefs::GetString)
      .Function("SetString", &PlayerPrefs::SetString)
      .Function("HasKey", &PlayerPrefs::HasKey)
      .Function("DeleteKey", &PlayerPrefs::DeleteKey)
      .Function("DeleteAll", &PlayerPrefs::DeleteAll)
      .Function("Save", &PlayerPrefs::Save);
}

// Classes that scripts only hand back to natives (the client's facades take them): bound without members so
// that they cross as themselves and are checked as arguments.
void BindPassedClasses(LuaRegistry& r) {
  r.BindClass<Texture2D, Object>("Texture2D");
  r.BindClass<Shader, Object>("Shader");
  r.BindClass<Font, Object>("Font");
  // Binding a component class here introduces the type to Lua and no more. GetComponent and
  // AddComponent look names up in ComponentRegistry, so a script can add a BoxCollider by name
  // only if that registry can create one.
  r.BindClass<BoxCollider, Component>("BoxCollider");
  r.BindClass<LineRenderer, Component>("LineRenderer");
  // Comes before UISprite and UILabel, which name it as their base.
  r.BindClass<UIWidget, Behaviour>("UIWidget");
  r.BindClass<UISprite, UIWidget>("UISprite");
  r.BindClass<UILabel, UIWidget>("UILabel");
}

// The layer's own helpers for scripts.
void BindLayer(LuaRegistry& r) {
  // Tells a script whether a value lacks a usable engine object. A Lua variable may still hold an
  // object whose native pointer is null; Lua does not count that as nil, so a plain comparison
  // with nil would miss it.
  r.BindGlobal("IsNull", [](const LuaValue& value) {
    // The type test comes first so that AsObject is asked of Object values only. false and 0 do
    // not count as null.
    return value.isNil() || (value.type() == LuaValue::Type::Object && value.AsObject() == nullptr);
  });
  // STEP_MS takes its value from LuaTimers, so scripts need not repeat the number. Add and Remove
  // both work on the timers of the state they are given, so an id has to go back to the state
  // whose Add returned it.
  r.BindStatic("LuaTimer")
      .Field("STEP_MS", LuaTimers::kStepMs)
      .Function("Add", [](LuaState& state, int delayMs, int cycleMs, const LuaFunction& fn) {
        return state.timers().Add(delayMs, cycleMs, fn);
      })
      .Function("Remove", [](LuaState& state, int id) { return state.timers().Remove(id); });
}

}  // namespace

// Fills the given registry, with base classes ahead of derived ones across the groups:
// BindPassedClasses names Object, Component and Behaviour as bases, which BindObjects has bound by
// then. A new group of bindings reaches scripts once it is called from here.
void EngineBindings::Register(LuaRegistry& registry) {
  BindObjects(registry);
  BindVectors(registry);
  BindRotationsAndColours(registry);
  BindServices(registry);
  BindPassedClasses(registry);
  BindLayer(registry);
}

}  // namespace engine
