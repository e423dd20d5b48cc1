#include "march/UpdateManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"

namespace MarchSimulator {

UpdateManager::UpdateEvent::UpdateEvent() : list_(std::make_shared<const List>()) {}

template <class Change>
void UpdateManager::UpdateEvent::Replace(Change change) {
  std::shared_ptr<const List> current = list_.load(std::memory_order_acquire);
  for (;;) {
    auto next = std::make_shared<List>(*current);
    change(*next);
    if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)), std::memory_order_acq_rel,
                                    std::memory_order_acquire))
      return;
  }
}

void UpdateManager::UpdateEvent::Add(const UpdateDelegate& callback) {
  if (!callback) return;
  Replace([&](List& list) { list.push_back(callback); });
}

void UpdateManager::UpdateEvent::Remove(const UpdateDelegate& callback) {
  {
    const std::shared_ptr<const List> current = list_.load(std::memory_order_acquire);
    if (std::find(current->begin(), current->end(), callback) == current->end()) return;
  }
  // The last equal entry goes, as a multicast removal does.
  Replace([&](List& list) {
    auto it = std::find(list.rbegin(), list.rend(), callback);
    if (it != list.rend()) list.erase(std::next(it).base());
  });
}

bool UpdateManager::UpdateEvent::empty() const { return list_.load(std::memory_order_acquire)->empty(); }

size_t UpdateManager::UpdateEvent::size() const { return list_.load(std::memory_order_acquire)->size(); }

void UpdateManager::UpdateEvent::Invoke() const {
  const std::shared_ptr<const List> list = list_.load(std::memory_order_acquire);
  for (const UpdateDelegate& callback : *list) {
    // One failing callback is skipped; the others and the ticker's own bookkeeping go on.
    try {
      callback();
    } catch (const std::exception& e) {
      engine::Log::Exception(std::string("Route ticker callback failed: ") + e.what());
    } catch (...) {
      engine::Log::Exception("Route ticker callback failed");
    }
  }
}

UpdateManager* UpdateManager::Instance() {
  if (UpdateManager* live = instance_.get()) return live;
  engine::GameObject* go = engine::GameObject::Create("UpdateManager");
  engine::Object::DontDestroyOnLoad(go);
  UpdateManager* manager = go->GetComponent<UpdateManager>();
  if (manager == nullptr) manager = go->AddComponent<UpdateManager>();
  instance_ = manager;
  return manager;
}

void UpdateManager::RegistUpdate(const UpdateDelegate& callback) {
  OnDrawerUpdate.Remove(callback);
  OnDrawerUpdate.Add(callback);
}

void UpdateManager::RegistForceUpdate(const UpdateDelegate& callback) {
  OnForceUpdate.Remove(callback);
  OnForceUpdate.Add(callback);
}

void UpdateManager::UnRegistUpdate(const UpdateDelegate& callback) { OnDrawerUpdate.Remove(callback); }

void UpdateManager::UnRegistForceUpdate(const UpdateDelegate& callback) { OnForceUpdate.Remove(callback); }

void UpdateManager::Update() {
  if ((OnDrawerUpdate.empty() && OnForceUpdate.empty()) || engine::Camera::main() == nullptr) return;
  elapsed_ += engine::Time::deltaTime();
  if (elapsed_ < TICK_INTERVAL) return;
  if (!OnForceUpdate.empty()) OnForceUpdate.Invoke();
  // Only a change of the square resets the clock: a still view gets the forced callbacks every frame.
  if (minX_ == lastMinX_ && minZ_ == lastMinZ_ && size_ == lastSize_) return;
  viewSize_ = static_cast<float>(size_) * 0.5f;
  screenX_ = static_cast<float>(minX_) + viewSize_;
  screenZ_ = static_cast<float>(minZ_) + viewSize_;
  maxDistance_ = viewSize_ * viewSize_;
  if (!OnDrawerUpdate.empty()) OnDrawerUpdate.Invoke();
  elapsed_ = 0;
  lastMinX_ = minX_;
  lastMinZ_ = minZ_;
  lastSize_ = size_;
}

}  // namespace MarchSimulator
