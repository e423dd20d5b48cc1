/*
 * Builds scene objects, hands them to the engine, and carries activity changes, messages, searches
 * and destruction down the transform tree. Destruction has two stages: marking makes the handles
 * of a whole subtree read as none and stops its routines without firing destroy events, then
 * DestroyNow fires those events and has the engine drop the objects. Component handlers can run in
 * the middle of these walks, so loops that fire events go by index or over a copied child list.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/EventGuard.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() {
  // Components go in reverse order so the transform, made first, goes last.
  while (!components_.empty()) components_.pop_back();
}

// The transform is wired up directly instead of through Attach, which makes it the first component
// before anything else can see the object. The raw pointer stays good after the move because only
// ownership changes hands.
GameObject* GameObject::Create(std::string name) {
  std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
  GameObject* raw = object.get();
  auto transform = std::make_unique<Transform>();
  raw->transform_ = transform.get();
  transform->gameObject_ = raw;
  raw->components_.push_back(std::move(transform));
  Engine& engine = Engine::Instance();
  engine.Own(std::move(object));
  engine.AddRoot(raw);
  return raw;
}

bool GameObject::survivesSceneLoad() const {
  // Only the flag of the topmost object counts; one set on a child has no effect while it has a
  // parent.
  const Transform* t = transform_;
  while (t->parent() != nullptr) t = t->parent();
  return t->gameObject()->survivesLoad_;
}

void GameObject::SetLayer(int layer) {
  // The range keeps a layer usable as a bit position in a 32-bit mask. A refused value leaves the
  // old layer in place.
  if (layer < 0 || layer > 31) {
    Log::Error("Layer " + std::to_string(layer) + " is outside 0..31 for '" + name() + "'");
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // The object's own flag changes even under an inactive parent; activeInHierarchy_ then stays
  // false and no event follows until the parent is activated.
  activeSelf_ = active;
  UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
  const Transform* parent = transform_->parent();
  const bool parentActive = parent == nullptr || parent->gameObject()->activeInHierarchy_;
  const bool now = activeSelf_ && parentActive;
  // Descendants depend on this object only through activeInHierarchy_, so an unchanged value ends
  // the walk. With an inactive parent, SetActive(true) here gives true && false = false and stops.
  if (now == activeInHierarchy_) return;
  // Stored before the loops, because each child reads its parent's value when it recomputes its
  // own.
  activeInHierarchy_ = now;
  // Index loops: an event handler may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (b == nullptr) continue;
    if (!now) b->StopAllCoroutines();
    b->Reconcile();
  }
  // The copy keeps the loop valid if a handler changes the child list, and the parent check skips
  // a child that was moved elsewhere meanwhile.
  std::vector<Transform*> children = transform_->children();
  for (Transform* child : children) {
    if (child->parent() == transform_) child->gameObject()->UpdateActiveInHierarchy();
  }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  // A component added to a dying object is still owned and freed with it, but starts out
  // destroyed: its handle reads as none and Reconcile is not called, so no creation events fire
  // from here.
  if (destroyRequested_) {
    raw->destroyRequested_ = true;
    raw->InvalidateHandle();
    return;
  }
  if (auto* b = dynamic_cast<Behaviour*>(raw)) b->Reconcile();
}

// Unlike the template overload, this one does not know the concrete type and leaves the event mask
// as the caller set it. Null is passed back as null.
Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  if (component == nullptr) return nullptr;
  Component* raw = component.get();
  Attach(std::move(component));
  return raw;
}

// Destroyed components stay in components_ until they are removed, so the result can be shorter
// than componentCount().
std::vector<Component*> GameObject::components() const {
  std::vector<Component*> out;
  out.reserve(components_.size());
  for (const auto& c : components_)
    if (c->IsAlive()) out.push_back(c.get());
  return out;
}

void GameObject::RemoveComponent(Component* component) {
  // The transform cannot be removed on its own, since the rest of the class uses transform_
  // without a null check.
  if (component == transform_) return;
  if (auto* b = dynamic_cast<Behaviour*>(component)) {
    b->StopAllCoroutines();
    if (b->enableFired_) b->FireDisable();
    if (b->awoken_ && !b->destroyFired_) {
      // Set before the call, so a nested destruction started by the handler cannot fire OnDestroy
      // twice.
      b->destroyFired_ = true;
      detail::GuardEvent(b, "OnDestroy", [b] { b->OnDestroy(); });
    }
  }
  // Looked up only after the events, because a handler may add components and so invalidate an
  // earlier iterator.
  auto it = std::find_if(components_.begin(), components_.end(),
                         [component](const auto& c) { return c.get() == component; });
  if (it != components_.end()) components_.erase(it);
}

// Safe to repeat: flags and handles change once, while a later call still picks up components and
// children added since the first. DestroyNow relies on this.
void GameObject::MarkDestroyed() {
  if (!destroyRequested_) {
    destroyRequested_ = true;
    InvalidateHandle();
  }
  Engine& engine = Engine::Instance();
  for (auto& c : components_) {
    if (!c->destroyRequested_) {
      c->destroyRequested_ = true;
      c->InvalidateHandle();
    }
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
      engine.LeaveUpdateList(b);
      b->StopAllCoroutines();
    }
  }
  for (Transform* child : transform_->children()) child->gameObject()->MarkDestroyed();
}

void GameObject::RequestDestroy() {
  MarkDestroyed();
  // Only the top object is queued, as DestroyNow takes the subtree with it. Descendants are
  // already marked, so a later Destroy on one of them returns early.
  Engine::Instance().QueueDestroy(this);
}

// Disable comes before destroy, and a behaviour that was never awoken gets no OnDestroy.
void GameObject::RunDestroyEvents() {
  for (size_t i = 0; i < components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (b == nullptr) continue;
    if (b->enableFired_) b->FireDisable();
    if (b->awoken_ && !b->destroyFired_) {
      b->destroyFired_ = true;
      detail::GuardEvent(b, "OnDestroy", [b] { b->OnDestroy(); });
    }
  }
}

namespace {
// Lists a parent ahead of its descendants, which lets DestroyNow walk the list backwards to free
// children first.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (Transform* child : go->transform()->children()) CollectSubtree(child->gameObject(), out);
}
}  // namespace

void GameObject::DestroyNow() {
  MarkDestroyed();
  // Event handlers may parent new objects under the dying ones; repeat until nothing new shows up.
  std::vector<GameObject*> done;
  // Say A has child B, and B's OnDestroy parents N under A: the first pass handles A and B, the
  // second only N, and the third finds nothing new and ends the loop.
  while (true) {
    std::vector<GameObject*> subtree;
    CollectSubtree(this, subtree);
    bool any = false;
    for (GameObject* go : subtree) {
      if (std::find(done.begin(), done.end(), go) != done.end()) continue;
      any = true;
      go->MarkDestroyed();
      go->RunDestroyEvents();
      done.push_back(go);
    }
    if (!any) break;
  }
  Engine& engine = Engine::Instance();
  std::vector<GameObject*> subtree;
  CollectSubtree(this, subtree);
  // Unlinked before anything is freed, so neither the parent's child list nor the root list keeps
  // a dangling pointer.
  if (Transform* parent = transform_->parent()) {
    parent->RemoveChild(transform_);
    transform_->parent_ = nullptr;
  } else {
    engine.RemoveRoot(this);
  }
  // Leaves first, so no object outlives the hierarchy above it.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) engine.Disown(*it);
}

void GameObject::SendMessage(std::string_view method, const MessageArg& arg, SendMessageOptions options) {
  bool handled = false;
  if (IsAlive() && activeInHierarchy_) {
    for (size_t i = 0; i < components_.size(); ++i) {
      // Checked per component, since an earlier receiver may have destroyed a later one. A handled
      // message still goes on to the remaining components.
      Component* c = components_[i].get();
      if (c->IsAlive() && c->ReceiveMessage(method, arg)) handled = true;
    }
  }
  if (!handled && options == SendMessageOptions::RequireReceiver) {
    Log::Error("SendMessage " + std::string(method) + " has no receiver on '" + name() + "'");
  }
}

void GameObject::BroadcastMessage(std::string_view method, const MessageArg& arg, SendMessageOptions options) {
  SendMessage(method, arg, SendMessageOptions::DontRequireReceiver);
  // Copied after this object's own handlers ran, so children they added get the message too.
  std::vector<Transform*> children = transform_->children();
  for (Transform* child : children) {
    child->gameObject()->BroadcastMessage(method, arg, SendMessageOptions::DontRequireReceiver);
  }
  (void)options;
}

namespace {

// Depth first, parent before children. A dead or inactive object hides its whole subtree.
GameObject* FindByName(Transform* t, std::string_view name) {
  GameObject* go = t->gameObject();
  if (!go->IsAlive() || !go->activeInHierarchy()) return nullptr;
  if (go->name() == name) return go;
  for (Transform* child : t->children()) {
    if (GameObject* hit = FindByName(child, name)) return hit;
  }
  return nullptr;
}

// With firstOnly, `out` must come in empty, because any entry in it ends the search.
void CollectTagged(Transform* t, std::string_view tag, std::vector<GameObject*>& out, bool firstOnly) {
  GameObject* go = t->gameObject();
  if (!go->IsAlive() || !go->activeInHierarchy()) return;
  if (go->CompareTag(tag)) {
    out.push_back(go);
    if (firstOnly) return;
  }
  for (Transform* child : t->children()) {
    CollectTagged(child, tag, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
  const auto& roots = Engine::Instance().roots();
  if (nameOrPath.find('/') == std::string_view::npos) {
    for (GameObject* root : roots) {
      if (GameObject* hit = FindByName(root->transform(), nameOrPath)) return hit;
    }
    return nullptr;
  }
  std::string_view path = nameOrPath;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // "/A/B/C" becomes first "A" and rest "B/C". "/A" leaves rest empty and so matches only a root
  // named A, whereas plain "A" searches every level.
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (GameObject* root : roots) {
    if (!root->IsAlive() || !root->activeInHierarchy() || root->name() != first) continue;
    Transform* hit = rest.empty() ? root->transform() : root->transform()->Find(rest);
    // When the path fails under one root, the loop goes on, as several roots may share a name.
    if (hit != nullptr && hit->gameObject()->IsAlive() && hit->gameObject()->activeInHierarchy()) {
      return hit->gameObject();
    }
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* root : Engine::Instance().roots()) {
    CollectTagged(root->transform(), tag, out, true);
    if (!out.empty()) return out.front();
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* root : Engine::Instance().roots()) CollectTagged(root->transform(), tag, out, false);
  return out;
}

void Object::DontDestroyOnLoad(Object* object) {
  if (object == nullptr) return;
  GameObject* go = dynamic_cast<GameObject*>(object);
  if (go == nullptr) {
    if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
  }
  if (go == nullptr) return;
  // Refused for a child because survivesSceneLoad reads the mark from the topmost object alone.
  if (go->transform()->parent() != nullptr) {
    Log::Warning("DontDestroyOnLoad only works for root objects: '" + go->name() + "'");
    return;
  }
  go->SetSurvivesSceneLoad(true);
}

}  // namespace engine
