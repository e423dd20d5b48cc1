/*
 * Turns a JSON document with an "objects" list into checked specs, and the specs into live game
 * objects. Parse does the validation and stops at the first problem with a message in `error`.
 * Instantiate leaves the document unchanged, so one parse can serve many instances, and it relies
 * on Parse having placed each parent before its children. It builds in passes, so that a saved
 * field can refer to an object or component that comes later in the document.
 */
#include "engine/assets/ObjectDocument.h"

#include <exception>
#include <unordered_set>

#include "engine/assets/Resources.h"
#include "engine/assets/SavedFields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIComponents.h"
#include "engine/physics/Collider.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// On failure, out may already hold the leading numbers, so a caller must not use it after false.
bool ReadFloats(const Json& v, float* out, size_t n) {
  if (!v.is_array() || v.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

// Resolves the references of one instantiation: local ids to what was built, names to assets.
class InstanceContext : public SavedFieldsContext {
 public:
  explicit InstanceContext(AssetBundle* origin) : origin_(origin) {}
  Object* FindLocal(int64_t id) const override {
    auto it = locals.find(id);
    // An id that was never built, such as that of a component left out for its unknown type,
    // yields null.
    return it == locals.end() ? nullptr : it->second;
  }
  AssetPtr FindAsset(std::string_view name, const AssetClass& type) const override {
    return Resources::ResolveReference(origin_, name, type);
  }
  // Filled during the first two passes of Instantiate and consulted in the third. The pointers are
  // not owned.
  std::unordered_map<int64_t, Object*> locals;

 private:
  AssetBundle* origin_;
};

}  // namespace

std::optional<ObjectDocument> ObjectDocument::Parse(std::span<const uint8_t> bytes, bool singleRoot,
                                                    const std::string& what, std::string& error) {
  Json root;
  try {
    root = Json::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    error = what + " is not valid JSON: " + e.what();
    return std::nullopt;
  }
  // The order matters: operator[] on a mutable JSON object inserts a missing key, so contains is
  // asked first.
  if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
    error = what + " has no \"objects\" list";
    return std::nullopt;
  }
  ObjectDocument doc;
  doc.what_ = what;
  std::unordered_map<int64_t, int> objectIndex;
  // Objects and components share one set of ids because Instantiate puts both into a single map.
  std::unordered_set<int64_t> ids;
  auto takeId = [&](const Json& o, std::optional<int64_t>& out, const std::string& owner) {
    auto it = o.find("id");
    // A missing or null id is fine and leaves `out` unset; false is returned only with `error`
    // filled in.
    if (it == o.end() || it->is_null()) return true;
    if (!it->is_number_integer()) {
      error = what + ": " + owner + " has an \"id\" that is not an integer";
      return false;
    }
    const int64_t id = it->get<int64_t>();
    if (!ids.insert(id).second) {
      error = what + ": the id " + std::to_string(id) + " is used twice";
      return false;
    }
    out = id;
    return true;
  };

  const Json& list = root["objects"];
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& o = list[i];
    const std::string owner = "object " + std::to_string(i);
    if (!o.is_object()) {
      error = what + ": " + owner + " is not a JSON object";
      return std::nullopt;
    }
    ObjectSpec spec;
    auto field = [&](const char* key) -> const Json* {
      auto it = o.find(key);
      // An explicit null counts as absent, so the default in the spec stays.
      return it == o.end() || it->is_null() ? nullptr : &*it;
    };
    // Captures spec by reference, so the message includes the object's name once that has been
    // read.
    auto bad = [&](const std::string& why) {
      error = what + ": " + owner + (spec.name.empty() ? std::string() : " ('" + spec.name + "')") + " " + why;
      return std::nullopt;
    };
    if (const Json* v = field("name")) {
      if (!v->is_string()) return bad("has a \"name\" that is not a string");
      spec.name = v->get<std::string>();
    } else {
      spec.name = "GameObject";
    }
    if (!takeId(o, spec.id, owner)) return std::nullopt;
    // Recorded before the parent lookup, so an object can find itself there: object 2 with id 7
    // and parent 7 gets index 2, which the equality test below refuses. Component ids are not
    // entered, so they cannot serve as parents.
    if (spec.id) objectIndex[*spec.id] = static_cast<int>(i);
    if (const Json* v = field("parent")) {
      if (!v->is_number_integer()) return bad("has a \"parent\" that is not an integer id");
      auto it = objectIndex.find(v->get<int64_t>());
      if (it == objectIndex.end() || it->second == static_cast<int>(i))
        return bad("names the parent " + std::to_string(v->get<int64_t>()) + ", which is not an earlier object");
      // Kept as an index, not an id, and it is always smaller than i. That rules out cycles and
      // lets Instantiate attach children in a single forward pass.
      spec.parent = it->second;
    }
    if (const Json* v = field("active")) {
      if (!v->is_boolean()) return bad("has an \"active\" that is not a boolean");
      spec.active = v->get<bool>();
    }
    if (const Json* v = field("layer")) {
      if (!v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > 31)
        return bad("has a \"layer\" outside 0..31");
      spec.layer = v->get<int>();
    }
    if (const Json* v = field("tag")) {
      if (!v->is_string()) return bad("has a \"tag\" that is not a string");
      spec.tag = v->get<std::string>();
    }
    float f[4];
    if (const Json* v = field("position")) {
      if (!ReadFloats(*v, f, 3)) return bad("has a \"position\" that is not [x, y, z]");
      spec.position = Vector3(f[0], f[1], f[2]);
    }
    // A rotation wins over an euler; when both are present, the euler is neither used nor checked.
    if (const Json* v = field("rotation")) {
      if (!ReadFloats(*v, f, 4)) return bad("has a \"rotation\" that is not a quaternion [x, y, z, w]");
      spec.rotation = Quaternion::Normalize(Quaternion(f[0], f[1], f[2], f[3]));
    } else if (const Json* e = field("euler")) {
      if (!ReadFloats(*e, f, 3)) return bad("has an \"euler\" that is not [x, y, z] degrees");
      spec.rotation = Quaternion::Euler(f[0], f[1], f[2]);
    }
    if (const Json* v = field("scale")) {
      if (!ReadFloats(*v, f, 3)) return bad("has a \"scale\" that is not [x, y, z]");
      spec.scale = Vector3(f[0], f[1], f[2]);
    }
    if (const Json* v = field("components")) {
      if (!v->is_array()) return bad("has \"components\" that are not a list");
      for (size_t k = 0; k < v->size(); ++k) {
        const Json& c = (*v)[k];
        const std::string cowner = "component " + std::to_string(k);
        if (!c.is_object()) return bad("has a " + cowner + " that is not a JSON object");
        ComponentSpec cs;
        auto type = c.find("type");
        if (type == c.end() || !type->is_string() || type->get<std::string>().empty())
          return bad("has a " + cowner + " without a \"type\" name");
        cs.type = type->get<std::string>();
        if (!takeId(c, cs.id, owner + " " + cowner)) return std::nullopt;
        if (auto en = c.find("enabled"); en != c.end() && !en->is_null()) {
          if (!en->is_boolean()) return bad("has a " + cowner + " whose \"enabled\" is not a boolean");
          cs.enabled = en->get<bool>();
        }
        if (auto fields = c.find("fields"); fields != c.end() && !fields->is_null()) {
          if (!fields->is_object()) return bad("has a " + cowner + " whose \"fields\" are not a JSON object");
          cs.fields = *fields;
        } else {
          // Makes cs.fields a JSON object on either branch, so reading it later needs no case for
          // missing fields.
          cs.fields = Json::object();
        }
        spec.components.push_back(std::move(cs));
      }
    }
    doc.objects_.push_back(std::move(spec));
  }

  if (singleRoot) {
    size_t roots = 0;
    // A negative parent marks a root. An empty list fails as well, with a count of 0.
    for (const ObjectSpec& o : doc.objects_) roots += o.parent < 0 ? 1 : 0;
    if (roots != 1) {
      error = what + " must have exactly one root object, not " + std::to_string(roots);
      return std::nullopt;
    }
  }
  return doc;
}

std::vector<GameObject*> ObjectDocument::Instantiate(const Placement& placement, AssetBundle* origin) const {
  // The component types have to be registered before step 2 creates them by name.
  RegisterRenderComponents();
  RegisterUIComponents();
  RegisterPhysicsComponents();
  InstanceContext context(origin);
  // Runs parallel to objects_: built[i] is the object made from objects_[i].
  std::vector<GameObject*> built(objects_.size(), nullptr);
  std::vector<GameObject*> roots;

  // 1. Objects: roots start inactive so nothing below them wakes before every field is read.
  for (size_t i = 0; i < objects_.size(); ++i) {
    const ObjectSpec& spec = objects_[i];
    GameObject* go = GameObject::Create(spec.parent < 0 ? spec.name + placement.rootSuffix : spec.name);
    built[i] = go;
    Transform* t = go->transform();
    if (spec.parent < 0) {
      go->SetActive(false);
      roots.push_back(go);
      if (placement.parent != nullptr) t->SetParent(placement.parent, false);
    } else {
      t->SetParent(built[spec.parent]->transform(), false);
      // A child can take its own flag at once, because the inactive root above it keeps it from
      // waking. The root's flag waits for step 5.
      go->SetActive(spec.active);
    }
    go->SetLayer(spec.layer);
    go->SetTag(spec.tag);
    t->SetLocalPosition(spec.position);
    t->SetLocalRotation(spec.rotation);
    t->SetLocalScale(spec.scale);
    if (spec.parent < 0) {
      // Applied after the saved local values, so a placement overrides the root's own position or
      // rotation. Each is optional by itself, and the saved scale stays.
      if (placement.position) t->SetPosition(*placement.position);
      if (placement.rotation) t->SetRotation(*placement.rotation);
    }
    if (spec.id) context.locals[*spec.id] = go;
  }

  // 2. Components, by registered type name.
  struct Made {
    Component* component;
    // Both spec pointers aim into objects_, which this const method does not change.
    const ComponentSpec* spec;
    const ObjectSpec* owner;
  };
  std::vector<Made> made;
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = built[i];
    for (const ComponentSpec& cs : objects_[i].components) {
      Component* component = nullptr;
      if (cs.type == "Transform") {
        // The object already has its transform, so the entry only supplies fields and an id for
        // it; its "enabled" flag has no effect.
        component = go->transform();
      } else {
        std::unique_ptr<Component> created = ComponentRegistry::Create(cs.type);
        if (created == nullptr) {
          Log::Error("Unknown component type '" + cs.type + "' on '" + objects_[i].name + "' in " + what_ +
                     ": the component is left out");
          // Skipping here keeps the component out of both `made` and the id map, and the rest of
          // the object is still built.
          continue;
        }
        component = go->AddComponent(std::move(created));
        // SetEnabled is reached through three separate classes, so each is tried in turn. A
        // component that is none of them ignores the flag.
        if (auto* b = dynamic_cast<Behaviour*>(component)) b->SetEnabled(cs.enabled);
        if (auto* r = dynamic_cast<Renderer*>(component)) r->SetEnabled(cs.enabled);
        if (auto* col = dynamic_cast<Collider*>(component)) col->SetEnabled(cs.enabled);
      }
      if (cs.id) context.locals[*cs.id] = component;
      made.push_back({component, &cs, &objects_[i]});
    }
  }

  // 3. Saved fields, now that every reference has something to point at.
  for (const Made& m : made) {
    const SavedFields fields(m.spec->fields, &context, m.spec->type + " on '" + m.owner->name + "' in " + what_);
    m.component->ReadSavedFields(fields);
  }
  // 4. After-load hooks.
  for (const Made& m : made) m.component->OnAfterLoad();
  // 5. Creation and enable events, top-down, for what is active.
  for (size_t i = 0; i < objects_.size(); ++i) {
    // Switching on one root can run code that destroys another, so each is checked right before
    // its turn. Children got their flags in step 1 and need no call here.
    if (objects_[i].parent < 0 && built[i]->IsAlive()) built[i]->SetActive(objects_[i].active);
  }
  return roots;
}

}  // namespace engine
