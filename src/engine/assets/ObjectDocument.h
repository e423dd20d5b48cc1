#pragma once
// The JSON form shared by object templates and scenes: objects (name, parent by local id, activity, layer,
// tag, local transform) and their components by registered type name with saved fields. Checked whole
// when read; instantiation builds every object and component first, reads all saved fields, runs the
// after-load hooks, and only then activates the roots, so creation and enable events run top-down.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class AssetBundle;
class GameObject;
class Transform;

class ObjectDocument {
 public:
  struct ComponentSpec {
    std::string type;
    std::optional<int64_t> id;
    bool enabled = true;
    nlohmann::json fields;
  };
  struct ObjectSpec {
    std::optional<int64_t> id;
    int parent = -1;  // index of the parent in `objects`, -1 for a root
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vector3 position = Vector3::zero;
    Quaternion rotation = Quaternion::identity;
    Vector3 scale = Vector3::one;
    std::vector<ComponentSpec> components;
  };

  // Reads and checks a document; `what` names it in errors ("template 'Button.prefab'"). A template must
  // have exactly one root object.
  static std::optional<ObjectDocument> Parse(std::span<const uint8_t> json, bool singleRoot, const std::string& what,
                                             std::string& error);

  struct Placement {
    Transform* parent = nullptr;
    std::optional<Vector3> position;     // world position of the roots
    std::optional<Quaternion> rotation;  // world rotation of the roots
    std::string rootSuffix;              // appended to root names ("(Clone)")
  };
  // Creates the objects; asset references resolve through `origin` (may be null) and then the global
  // resolver. Answers the roots in document order.
  std::vector<GameObject*> Instantiate(const Placement& placement, AssetBundle* origin) const;

  const std::vector<ObjectSpec>& objects() const { return objects_; }
  const std::string& what() const { return what_; }

 private:
  std::vector<ObjectSpec> objects_;
  std::string what_;
};

}  // namespace engine
