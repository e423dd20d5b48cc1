#include "march/UpdateManager.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"

namespace MarchSimulator {

size_t UpdateManager::UpdateDelegate::Key::Hash::operator()(const Key& k) const {
  uint64_t words[2];
  std::memcpy(words, k.method.data(), sizeof(words));
  size_t h = std::hash<const void*>{}(k.target);
  auto mix = [&h](uint64_t v) { h ^= std::hash<uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(reinterpret_cast<uintptr_t>(k.type));
  mix(words[0]);
  mix(words[1]);
  return h;
}

namespace {

constexpr uint32_t kNone = UINT32_MAX;

}  // namespace

// Entries live in a deque, so their addresses hold while entries are appended; a removed entry is only
// marked and stays in place until no run is going, when the deque is compacted. `last` finds the last
// live entry equal to a delegate; each entry links to the live equal one before it.
struct UpdateManager::UpdateEvent::State {
  struct Entry {
    Entry(const UpdateDelegate& cb, uint32_t prev, uint32_t* slot) : callback(cb), prevEqual(prev), lastSlot(slot) {}
    Entry(UpdateDelegate&& cb, uint32_t prev, uint32_t* slot) : callback(std::move(cb)), prevEqual(prev), lastSlot(slot) {}
    UpdateDelegate callback;
    uint32_t prevEqual;
    // Written under the lock; a run reads it without, just before the call.
    std::atomic<bool> alive{true};
    uint32_t* lastSlot;  // its key's value in `last` (map nodes stay put)
  };
  mutable std::mutex mutex;
  std::deque<Entry> entries;
  std::unordered_map<UpdateDelegate::Key, uint32_t, UpdateDelegate::Key::Hash> last;
  size_t live = 0;
  int running = 0;  // nested runs in progress

  void CompactIfWorthIt() {
    const size_t dead = entries.size() - live;
    if (running > 0 || dead < 64 || dead < live) return;
    if (live == 0) {
      entries.clear();
      return;
    }
    // Equal entries are all live, and the last of them holds its key's slot: renumber in one pass.
    std::vector<uint32_t> moved(entries.size(), kNone);
    std::deque<Entry> kept;
    for (size_t i = 0; i < entries.size(); ++i) {
      Entry& e = entries[i];
      if (!e.alive.load(std::memory_order_relaxed)) continue;
      const uint32_t index = static_cast<uint32_t>(kept.size());
      moved[i] = index;
      if (*e.lastSlot == i) *e.lastSlot = index;
      kept.emplace_back(std::move(e.callback), e.prevEqual == kNone ? kNone : moved[e.prevEqual], e.lastSlot);
    }
    entries.swap(kept);
  }
};

UpdateManager::UpdateEvent::UpdateEvent() : state_(std::make_unique<State>()) {}

UpdateManager::UpdateEvent::~UpdateEvent() = default;

void UpdateManager::UpdateEvent::Add(const UpdateDelegate& callback) {
  if (!callback) return;
  State& s = *state_;
  const std::lock_guard lock(s.mutex);
  const uint32_t index = static_cast<uint32_t>(s.entries.size());
  auto [it, fresh] = s.last.try_emplace(callback.key(), index);
  const uint32_t prev = fresh ? kNone : it->second;
  it->second = index;
  s.entries.emplace_back(callback, prev, &it->second);
  ++s.live;
}

void UpdateManager::UpdateEvent::Replace(const UpdateDelegate& callback) {
  if (!callback) {
    Remove(callback);
    return;
  }
  State& s = *state_;
  const std::lock_guard lock(s.mutex);
  const uint32_t index = static_cast<uint32_t>(s.entries.size());
  auto [it, fresh] = s.last.try_emplace(callback.key(), index);
  uint32_t prev = kNone;
  if (!fresh) {
    State::Entry& old = s.entries[it->second];
    old.alive.store(false, std::memory_order_relaxed);
    prev = old.prevEqual;
    it->second = index;
    --s.live;
  }
  s.entries.emplace_back(callback, prev, &it->second);
  ++s.live;
  s.CompactIfWorthIt();
}

void UpdateManager::UpdateEvent::Remove(const UpdateDelegate& callback) {
  State& s = *state_;
  const std::lock_guard lock(s.mutex);
  const auto it = s.last.find(callback.key());
  if (it == s.last.end()) return;
  State::Entry& e = s.entries[it->second];
  e.alive.store(false, std::memory_order_relaxed);  // its callable stays in place: a run may be inside it
  if (e.prevEqual == kNone) {
    s.last.erase(it);
  } else {
    it->second = e.prevEqual;
  }
  --s.live;
  s.CompactIfWorthIt();
}

bool UpdateManager::UpdateEvent::empty() const { return size() == 0; }

size_t UpdateManager::UpdateEvent::size() const {
  const std::lock_guard lock(state_->mutex);
  return state_->live;
}

void UpdateManager::UpdateEvent::Invoke() {
  State& s = *state_;
  size_t end = 0;
  {
    const std::lock_guard lock(s.mutex);
    ++s.running;
    end = s.entries.size();
  }
  // Ends the run however a callback leaves it.
  struct RunEnd {
    State& s;
    ~RunEnd() {
      const std::lock_guard lock(s.mutex);
      --s.running;
      s.CompactIfWorthIt();
    }
  } runEnd{s};
  // The entries' places are taken a batch at a time under the lock (the deque may grow meanwhile, but no
  // compaction moves an entry during a run); each entry's flag is read again right before its call, so one
  // removed by an earlier callback of the batch is skipped.
  constexpr size_t kBatch = 64;
  State::Entry* batch[kBatch];
  for (size_t i = 0; i < end; i += kBatch) {
    const size_t n = std::min(kBatch, end - i);
    {
      const std::lock_guard lock(s.mutex);
      for (size_t k = 0; k < n; ++k) batch[k] = &s.entries[i + k];
    }
    for (size_t k = 0; k < n; ++k) {
      if (!batch[k]->alive.load(std::memory_order_relaxed)) continue;
      // Called outside the lock: it may subscribe or unsubscribe. One failing callback is skipped; the
      // others and the ticker's own bookkeeping go on.
      try {
        batch[k]->callback();
      } catch (const std::exception& e) {
        engine::Log::Exception(std::string("Route ticker callback failed: ") + e.what());
      } catch (...) {
        engine::Log::Exception("Route ticker callback failed");
      }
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

void UpdateManager::RegistUpdate(const UpdateDelegate& callback) { OnDrawerUpdate.Replace(callback); }

void UpdateManager::RegistForceUpdate(const UpdateDelegate& callback) { OnForceUpdate.Replace(callback); }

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
