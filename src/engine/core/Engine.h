#pragma once
// The frame loop and the owner of every scene object.
//
// One frame: time advances; begin-of-frame hooks (main-thread queue, input); before-first-frame events of
// new components; every-frame events; routines; late events; camera hooks; end-of-frame routines;
// deferred destroys; end-of-frame hooks (batch uploads).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;
class Transform;

enum class FramePhase : uint8_t { Begin, Camera, End };

class Engine {
 public:
  static Engine& Instance();

  // One frame of dt seconds on the virtual clock.
  void Tick(float dt);
  // Player mode: the clock reads the wall clock; RunFrame measures the delta itself.
  void UseWallClock(bool wallClock);
  void RunFrame();

  using HookId = uint64_t;
  HookId AddHook(FramePhase phase, std::function<void()> hook);
  void RemoveHook(HookId id);

  void SetApplicationPause(bool paused);
  void SetApplicationFocus(bool focused);
  // Tells every active component that the application quits; the player calls it once before shutdown.
  void SetApplicationQuit();

  // Destroys every object and routine at once and resets the clock (tests, shutdown).
  void Reset();

  // Root objects in creation order.
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }
  bool inFrame() const { return inFrame_; }

  // Destroys now every root not marked to survive scene loads (the single-scene load).
  void DestroyAllExceptSurvivors();

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Component;
  friend class Transform;
  Engine() = default;

  void Own(std::unique_ptr<GameObject> object);
  void Disown(GameObject* object);
  void AddRoot(GameObject* object);
  void RemoveRoot(GameObject* object);
  void QueueDestroy(GameObject* object);
  void QueueDestroy(Component* component);
  void RunDeferredDestroys();

  void EnterUpdateList(Behaviour* b);
  void LeaveUpdateList(Behaviour* b);
  void QueueStart(Behaviour* b);
  void RunStarts();
  void RunList(std::vector<Behaviour*>& list, bool late);
  void CompactList(std::vector<Behaviour*>& list, bool late);
  void RunHooks(FramePhase phase);
  // Calls `event` on every awoken behaviour of the objects active at the call.
  void ForEachActiveBehaviour(const std::function<void(Behaviour&)>& event);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> pendingObjects_;
  std::vector<Component*> pendingComponents_;
  std::vector<Behaviour*> updateList_;
  std::vector<Behaviour*> lateList_;
  // Emptied slots in each list; a leave compacts only once they are half the list, so mass destruction
  // outside the frame's passes stays linear.
  size_t updateHoles_ = 0;
  size_t lateHoles_ = 0;
  int iterating_ = 0;
  std::vector<Handle> startQueue_;  // behaviours awaiting their before-first-frame event

  struct Hook {
    HookId id;
    FramePhase phase;
    std::function<void()> fn;
    bool removed = false;
  };
  // Owned one by one so a hook that adds hooks cannot move the one that is running.
  std::vector<std::unique_ptr<Hook>> hooks_;
  bool hooksRemoved_ = false;
  HookId nextHook_ = 1;
  bool inFrame_ = false;
  bool wallClock_ = false;
  double lastFrameClock_ = -1;
};

}  // namespace engine
