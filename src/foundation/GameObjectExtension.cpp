/*
 * Carries out hierarchy edits on scene objects: listing and destroying children, changing layers,
 * and adding components or coroutines. The recursive layer and removal methods share one walker,
 * ForEachInHierarchy, which hands each object to a visitor whose answer decides whether the walk
 * goes below it. Removal works on a list gathered beforehand, never on the live child list. A null
 * object is accepted throughout and results in no change.
 */
#include "foundation/GameObjectExtension.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/LayerMask.h"

namespace Vantor {

std::vector<engine::GameObject*> GameObjectExtension::GetAllChildren(engine::GameObject* object) {
  std::vector<engine::GameObject*> out;
  if (object == nullptr) return out;
  // The result is a snapshot, so a caller may destroy or move children while looping over it.
  for (engine::Transform* child : object->transform()->children()) out.push_back(child->gameObject());
  return out;
}

void GameObjectExtension::RemoveAllChildren(engine::GameObject* object) {
  // A null object gives an empty list here, so no separate check is needed.
  for (engine::GameObject* child : GetAllChildren(object)) engine::Object::Destroy(child);
}

void GameObjectExtension::SetLayer(engine::GameObject* object, std::string_view layerName) {
  if (object != nullptr) object->SetLayer(engine::LayerMask::NameToLayer(layerName));
}

namespace {

// Depth first, the object before its children, children in order; a loop, since scripts make the hierarchy.
template <class F>
void ForEachInHierarchy(engine::GameObject* object, F&& visit) {
  // The object must not be null, since it is dereferenced as soon as it is popped; callers check
  // first.
  std::vector<engine::GameObject*> stack{object};
  while (!stack.empty()) {
    engine::GameObject* go = stack.back();
    stack.pop_back();
    // A false answer skips everything below this object, while siblings already on the stack are
    // still visited.
    if (!visit(*go)) continue;
    const auto& children = go->transform()->children();
    // Pushed in reverse so that the first child is popped first: for children A and B, all of A's
    // subtree is visited before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back((*it)->gameObject());
  }
}

}  // namespace

void GameObjectExtension::SetLayerRecursively(engine::GameObject* object, int layer) {
  if (object == nullptr) return;
  ForEachInHierarchy(object, [layer](engine::GameObject& go) {
    go.SetLayer(layer);
    return true;
  });
}

void GameObjectExtension::SetLayerRecursively(engine::GameObject* object, int layer, int onlyFromLayer) {
  if (object == nullptr) return;
  ForEachInHierarchy(object, [layer, onlyFromLayer](engine::GameObject& go) {
    if (go.layer() == onlyFromLayer) go.SetLayer(layer);
    // Objects on other layers stay unchanged but are still descended through, so a match below
    // them is found.
    return true;
  });
}

void GameObjectExtension::RemoveChildrenWithComponent(engine::GameObject* object, std::string_view typeName,
                                                      bool includeInactive) {
  if (object == nullptr || !engine::ComponentRegistry::Has(typeName)) return;
  // Collect first: destroying while walking would skip or revisit objects.
  std::vector<engine::GameObject*> doomed;
  ForEachInHierarchy(object, [&](engine::GameObject& go) {
    // An inactive object is passed over together with its whole subtree.
    if (!includeInactive && !go.activeInHierarchy()) return false;
    const auto& components = go.components();
    // An object is listed once however many of its components match. The walk continues below a
    // match, so a parent and its descendant can both be listed, the parent first.
    if (std::any_of(components.begin(), components.end(),
                    [&](const engine::Component* c) { return engine::ComponentRegistry::IsA(c, typeName); }))
      doomed.push_back(&go);
    return true;
  });
  for (engine::GameObject* go : doomed) engine::Object::Destroy(go);
}

engine::Component* GameObjectExtension::EnsureComponent(engine::GameObject* object, std::string_view typeName) {
  if (object == nullptr) return nullptr;
  for (engine::Component* c : object->components())
    if (engine::ComponentRegistry::IsA(c, typeName)) return c;
  std::unique_ptr<engine::Component> made = engine::ComponentRegistry::Create(typeName);
  if (made == nullptr) throw std::invalid_argument("no component type '" + std::string(typeName) + "' can be added");
  // Ownership passes to the object; the caller gets a plain pointer it must not delete.
  return object->AddComponent(std::move(made));
}

void GameObjectExtension::StartCoroutineExt(engine::GameObject* object, engine::Routine routine) {
  if (object == nullptr) return;
  // Each call adds another CoroutineBehaviour instead of looking for an existing one, unlike
  // EnsureComponent.
  object->AddComponent<CoroutineBehaviour>()->Run(std::move(routine));
}

void GameObjectExtension::StartCoroutineExt(engine::GameObject* object, const EnumeratorDelegate& factory) {
  if (object == nullptr) return;
  object->AddComponent<CoroutineBehaviour>()->Run(factory);
}

}  // namespace Vantor
