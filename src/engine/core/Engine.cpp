/*
 * Owns the scene objects and drives them frame by frame through Tick. Enabled behaviours enter the
 * update lists and the start queue; each remembers its list slots, so leaving needs no search.
 * Entries and hooks that go away are first only marked, because a pass may be walking over them,
 * and are cleared out later. Requested destroys likewise wait in queues that Tick empties after
 * the update passes.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Behaviour.h"
#include "engine/core/EventGuard.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/threading/MainThreadQueue.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

Engine& Engine::Instance() {
  static Engine* engine = [] {
    auto* e = new Engine();  // lives to the end of the process
    if (!MainThread::IsSet()) MainThread::Set();
    // Answers of the Java layer are messages to named scene objects, delivered in the frame loop.
    JavaBridge::SetAnswerDelivery([](const std::string& objectName, const std::string& method,
                                     const std::string& text) {
      // Looked up when the answer is delivered, not when it was asked for, so an object that has
      // gone in between ends in the warning.
      GameObject* target = GameObject::Find(objectName);
      if (target == nullptr) {
        Log::Warning("Java answer " + method + " for a missing object: " + objectName);
        return;
      }
      target->SendMessage(method, text, SendMessageOptions::DontRequireReceiver);
    });
    return e;
  }();
  return *engine;
}

void Engine::Own(std::unique_ptr<GameObject> object) {
  // The index lets Disown find the object without a search, so it must follow each move within
  // objects_.
  object->ownerIndex_ = objects_.size();
  objects_.push_back(std::move(object));
}

void Engine::Disown(GameObject* object) {
  const size_t index = object->ownerIndex_;
  if (index >= objects_.size() || objects_[index].get() != object) return;
  // Nothing queued may point at the object once it is gone.
  std::erase_if(pendingComponents_, [object](Component* c) { return c->gameObject() == object; });
  std::erase_if(pendingObjects_, [object](GameObject* go) { return go == object; });
  // Held here until the list is in order again, so the destructor runs with consistent indexes.
  // The last object fills the gap: of five objects, removing index 1 moves the one at index 4
  // there and sets its ownerIndex_ to 1.
  std::unique_ptr<GameObject> dying = std::move(objects_[index]);
  if (index + 1 != objects_.size()) {
    objects_[index] = std::move(objects_.back());
    objects_[index]->ownerIndex_ = index;
  }
  objects_.pop_back();
  dying.reset();
}

void Engine::AddRoot(GameObject* object) { roots_.push_back(object); }

void Engine::RemoveRoot(GameObject* object) {
  // From the back: recent objects go first most often, and Reset empties the list from its end.
  auto it = std::find(roots_.rbegin(), roots_.rend(), object);
  // The base of a reverse iterator points one past its element, so the iterator is advanced once
  // to make base() name the found root itself.
  if (it != roots_.rend()) roots_.erase(std::next(it).base());
}

void Engine::QueueDestroy(GameObject* object) { pendingObjects_.push_back(object); }

void Engine::QueueDestroy(Component* component) {
  // Updates and routines end at the request, although the component itself stays until the queue
  // is run.
  if (auto* b = dynamic_cast<Behaviour*>(component)) {
    LeaveUpdateList(b);
    b->StopAllCoroutines();
  }
  pendingComponents_.push_back(component);
}

void Engine::RunDeferredDestroys() {
  // Destroy events may destroy more; keep going until both queues stay empty.
  while (!pendingComponents_.empty() || !pendingObjects_.empty()) {
    // The swap leaves the member queue empty, so requests made by destroy events collect there for
    // the next round and do not disturb this loop.
    std::vector<Component*> components;
    components.swap(pendingComponents_);
    for (Component* c : components) {
      c->DestroyNow();
    }
    std::vector<GameObject*> objects;
    objects.swap(pendingObjects_);
    for (GameObject* go : objects) go->DestroyNow();
  }
}

void Engine::EnterUpdateList(Behaviour* b) {
  // A negative slot means not listed, so entering twice adds no duplicate.
  if ((b->eventMask_ & Behaviour::kUpdate) && b->updateSlot_ < 0) {
    b->updateSlot_ = static_cast<int32_t>(updateList_.size());
    updateList_.push_back(b);
  }
  if ((b->eventMask_ & Behaviour::kLateUpdate) && b->lateSlot_ < 0) {
    b->lateSlot_ = static_cast<int32_t>(lateList_.size());
    lateList_.push_back(b);
  }
}

void Engine::LeaveUpdateList(Behaviour* b) {
  // The entry is nulled, not erased, which keeps the other behaviours' slots and a running pass
  // valid.
  if (b->updateSlot_ >= 0) {
    updateList_[b->updateSlot_] = nullptr;
    b->updateSlot_ = -1;
    ++updateHoles_;
  }
  if (b->lateSlot_ >= 0) {
    lateList_[b->lateSlot_] = nullptr;
    b->lateSlot_ = -1;
    ++lateHoles_;
  }
  // Outside a pass, a list is compacted once more than half of it is holes: of 10 slots, the sixth
  // hole does it. During a pass this is left to the end of RunList.
  if (iterating_ == 0) {
    if (updateHoles_ * 2 > updateList_.size()) CompactList(updateList_, false);
    if (lateHoles_ * 2 > lateList_.size()) CompactList(lateList_, true);
  }
}

// Moves the live entries forward in their order and renumbers their slots: [A, null, C] becomes
// [A, C], and the slot of C goes from 2 to 1.
void Engine::CompactList(std::vector<Behaviour*>& list, bool late) {
  size_t& holes = late ? lateHoles_ : updateHoles_;
  if (holes == 0) return;
  holes = 0;
  size_t out = 0;
  for (Behaviour* b : list) {
    if (b == nullptr) continue;
    (late ? b->lateSlot_ : b->updateSlot_) = static_cast<int32_t>(out);
    list[out++] = b;
  }
  list.resize(out);
}

void Engine::QueueStart(Behaviour* b) {
  b->startPending_ = true;
  // A handle, not a pointer, since the behaviour may be destroyed before the queue runs; RunStarts
  // then resolves it to null and skips it.
  startQueue_.push_back(b->handle());
}

void Engine::RunStarts() {
  if (startQueue_.empty()) return;
  std::vector<Handle> queue;
  // Behaviours enabled by a Start handler land in the emptied queue and get their own Start in the
  // next frame.
  queue.swap(startQueue_);
  for (const Handle& h : queue) {
    auto* b = static_cast<Behaviour*>(ObjectRegistry::Resolve(h));
    if (b == nullptr) continue;
    // Cleared even when Start is skipped below; otherwise FireEnable would not queue the behaviour
    // again.
    b->startPending_ = false;
    if (b->started_ || !b->enableFired_) continue;  // re-queued when next enabled
    b->started_ = true;
    detail::GuardEvent(b, "Start", [b] { b->Start(); });
  }
}

void Engine::RunList(std::vector<Behaviour*>& list, bool late) {
  // While this is above zero, LeaveUpdateList does not compact, which would shift entries under
  // the loop.
  ++iterating_;
  const size_t n = list.size();  // behaviours enabled during the pass wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    // Read by index on each step, because handlers can make the list grow and reallocate, and can
    // null entries still to come.
    Behaviour* b = list[i];
    // A behaviour enabled during Update is already in the late list but has no Start yet, so its
    // LateUpdate is passed over in this frame.
    if (b == nullptr || !b->started_) continue;
    if (late) {
      detail::GuardEvent(b, "LateUpdate", [b] { b->LateUpdate(); });
    } else {
      detail::GuardEvent(b, "Update", [b] { b->Update(); });
    }
  }
  --iterating_;
  if (iterating_ == 0) {
    CompactList(updateList_, false);
    CompactList(lateList_, true);
  }
}

Engine::HookId Engine::AddHook(FramePhase phase, std::function<void()> hook) {
  const HookId id = nextHook_++;
  // Each hook has its own allocation, so the pointer held in RunHooks stays good when a running
  // hook adds others and hooks_ reallocates.
  hooks_.push_back(std::make_unique<Hook>(Hook{id, phase, std::move(hook)}));
  return id;
}

void Engine::RemoveHook(HookId id) {
  for (auto& h : hooks_) {
    if (h->id == id && !h->removed) {
      h->removed = true;  // erased after the present pass, so a running hook stays intact
      hooksRemoved_ = true;
    }
  }
}

void Engine::RunHooks(FramePhase phase) {
  const size_t n = hooks_.size();  // hooks added during the pass run from the next one
  for (size_t i = 0; i < n; ++i) {
    Hook* h = hooks_[i].get();
    if (h->phase == phase && !h->removed && h->fn) detail::GuardEvent(nullptr, "Frame hook", [h] { h->fn(); });
  }
  if (hooksRemoved_) {
    hooksRemoved_ = false;
    std::erase_if(hooks_, [](const std::unique_ptr<Hook>& h) { return h->removed; });
  }
}

void Engine::Tick(float dt) {
  // A handler that calls Tick gets the error, and the frame in progress goes on.
  if (inFrame_) {
    Log::Error("Engine::Tick called inside a frame");
    return;
  }
  inFrame_ = true;
  // Whatever escapes a step, the next frame must still run.
  struct FrameEnd {
    bool& inFrame;
    ~FrameEnd() { inFrame = false; }
  } frameEnd{inFrame_};
  // The order matters. Time moves first, so that later steps read the new frame's values. Starts
  // come before updates, so a behaviour queued by then gets its first Update in the same frame.
  // Queued destroys wait until both lists have been walked.
  Time::Advance(dt);
  RoutineScheduler& routines = RoutineScheduler::Instance();
  MainThreadQueue::Instance().Drain();
  Input::BeginFrame();
  RunHooks(FramePhase::Begin);
  RunStarts();
  RunList(updateList_, false);
  routines.ResumeFrameWaits();
  RunList(lateList_, true);
  RunHooks(FramePhase::Camera);
  routines.ResumeEndOfFrameWaits();
  RunDeferredDestroys();
  // These hooks run after the destroys, so a destroy they request waits for the next run of the
  // queue.
  RunHooks(FramePhase::End);
}

void Engine::UseWallClock(bool wallClock) {
  wallClock_ = wallClock;
  Time::wallClock_ = wallClock;
  // Marks that there is no earlier reading, so the next RunFrame passes 0 and not the time since
  // an old frame.
  lastFrameClock_ = -1;
}

void Engine::RunFrame() {
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  const double dt = lastFrameClock_ < 0 ? 0.0 : now - lastFrameClock_;
  lastFrameClock_ = now;
  Tick(static_cast<float>(dt));
}

void Engine::ForEachActiveBehaviour(const std::function<void(Behaviour&)>& event) {
  // Handles first: a handler may create or destroy objects while the event goes round.
  std::vector<Handle> targets;
  for (const auto& go : objects_) {
    if (!go->IsAlive() || !go->activeInHierarchy()) continue;
    for (const auto& c : go->components_)
      if (dynamic_cast<Behaviour*>(c.get()) != nullptr) targets.push_back(c->handle());
  }
  for (const Handle& h : targets) {
    auto* b = static_cast<Behaviour*>(ObjectRegistry::Resolve(h));
    // Resolve drops targets that an earlier handler destroyed. enabled_ is not asked, so disabled
    // behaviours that have been awoken get the event too.
    if (b != nullptr && b->awoken_) detail::GuardEvent(b, "Application event", [&event, b] { event(*b); });
  }
}

void Engine::SetApplicationPause(bool paused) {
  ForEachActiveBehaviour([paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

void Engine::SetApplicationFocus(bool focused) {
  ForEachActiveBehaviour([focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

void Engine::SetApplicationQuit() {
  ForEachActiveBehaviour([](Behaviour& b) { b.OnApplicationQuit(); });
}

void Engine::DestroyAllExceptSurvivors() {
  // Collected first, because destroying a root changes roots_ during the walk.
  std::vector<GameObject*> doomed;
  for (GameObject* root : roots_) {
    if (!root->survivesLoad_) doomed.push_back(root);
  }
  for (GameObject* go : doomed) {
    // A destroy event may have taken a later root along, so the pointer is only compared with the
    // current roots before it is used.
    if (std::find(roots_.begin(), roots_.end(), go) != roots_.end()) go->DestroyNow();
  }
}

void Engine::Reset() {
  RunDeferredDestroys();
  while (!roots_.empty()) {
    GameObject* root = roots_.back();
    // The loop relies on this call taking the root out of roots_. Destroys queued by its events
    // are run before the next root goes.
    root->DestroyNow();
    RunDeferredDestroys();
  }
  RoutineScheduler::Instance().Clear();
  objects_.clear();
  updateList_.clear();
  lateList_.clear();
  startQueue_.clear();
  pendingObjects_.clear();
  pendingComponents_.clear();
  updateHoles_ = lateHoles_ = 0;
  hooks_.clear();
  hooksRemoved_ = false;
  Input::Reset();
  Time::Reset();
  inFrame_ = false;
}

}  // namespace engine
