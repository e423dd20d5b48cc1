#pragma once
// The tutorial engine: runs guides (JSON arrays of click, drag and scenario steps) as resumable routines on the
// persistent guide root "GuideBehaviour". A step waits for its objects, switches every other touch target and
// the gesture recogniser off, shows its pointer and moves on when the player clicks the target. Main thread
// only; event subscription works from any thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"
#include "input_guide/GuideEvent.h"
#include "input_guide/GuideItem.h"

namespace engine {
class BoxCollider;
class Camera;
}

namespace Guide {

class GuideBehaviour;
class GuideUI;

// A guide waiting to run, or running.
class GuideSum {
 public:
  enum class Type : int { no_force = 0, force = 1, force_no_mask = 2, optional = 4 };

  void Init(std::vector<std::shared_ptr<GuideItem>> list, Type type) {
    GuideList = std::move(list);
    GuideType = type;
  }

  std::vector<std::shared_ptr<GuideItem>> GuideList;
  // Stored, not read.
  Type GuideType = Type::no_force;
};

class GuideManager {
 public:
  using ItemFactory = std::function<std::shared_ptr<GuideItem>()>;
  using StepHandler = GuideEvent<engine::GameObject*, int>::HandlerPtr;
  using VoidHandler = GuideEvent<>::HandlerPtr;

  // The engine, made with the three step kinds and their UI makers on first use.
  static GuideManager& Instance();

  engine::Ref<GuideBehaviour> behaviour;
  engine::Ref<engine::Camera> UICamera;
  // The UI camera's four view corners in the guide root's local space.
  std::vector<engine::Vector3> Corners;
  engine::Ref<engine::GameObject> guideUIObject;
  // Clicks the target by itself 0.5 s after it is confirmed.
  bool AutoGuide = false;
  // Seconds a click step may wait for its target; kept across guides and resets.
  float TimeOutLimit = 20.0f;

  GuideEvent<> OnGuideFinish;
  // The clicked object and the step's index in its guide (-1 without a current step).
  GuideEvent<engine::GameObject*, int> onNextStep;
  // Run once on a time-out, then cleared.
  GuideEvent<> FindTargetTimeOutCallback;

  bool InGuide() const { return inGuide_; }
  // The queue is not empty or a guide is running.
  bool HaveGuideData() const { return !guideQueue_.empty() || currentGuide_ != nullptr; }

  // Starts the guide at once; a running one is ended first (EndCurrentGuide). False (logged) when the text is
  // not a JSON array of records; nothing changes then.
  bool ActiveGuideJSON(std::string_view json);
  // The same with the text of a file.
  bool ActiveGuide(const std::string& path);
  // Queues a guide under an id (once per id until the next Reset).
  void PrepareGuideJson(int id, std::string_view json, GuideSum::Type type);
  // Starts waiting for the first queued guide when nothing runs or waits.
  void ActiveGuide();

  void NextStep();
  // The current step, or null.
  std::shared_ptr<GuideItem> CurrentGuideItem() const;
  void PostOnNextStep(engine::GameObject* object);

  // Ends every guide, search, UI and subscriber, switches input back on and destroys the guide root.
  void Reset();
  void StopGuide() { Reset(); }

  // Every box collider (hidden ones and assets aside) on only when its object is kept; the recogniser off.
  // The first time a collider is touched since the last EnableColliders, its state is saved.
  void DisableOtherColliders(const std::vector<engine::GameObject*>& kept);
  // Every saved collider back to its saved state; the recogniser on.
  void EnableColliders();
  void ShowGuideUI(engine::GameObject* object);
  void DestroyGuideUI();
  GuideUI* GetGuideUI(int kind) const;
  void OnFindTargetTimeOut();
  void ClearFinishEvent() { OnGuideFinish.Clear(); }

  void RegisterUI(int kind, std::shared_ptr<GuideUI> ui);
  void RegisterItem(int kind, ItemFactory factory);

  // The steps of a guide text; nullopt (with the reader's message in *error) when it is not a JSON array.
  std::optional<std::vector<std::shared_ptr<GuideItem>>> ParseGuideList(std::string_view json,
                                                                        std::string* error = nullptr);

  // Finds or makes the guide root and reads its UI camera and corners.
  void PrepareGuideRoot();
  void StartGuide(const std::shared_ptr<GuideSum>& guide);
  // Ends the running guide without a word to its subscribers: its step stops searching (its time-out
  // with it), its listeners and pointer go and the colliders are restored. Nothing when none runs.
  void EndCurrentGuide();
  // The guide root object, or null.
  engine::GameObject* root() const;

  const std::shared_ptr<GuideSum>& currentGuide() const { return currentGuide_; }
  const std::vector<std::shared_ptr<GuideSum>>& guideQueue() const { return guideQueue_; }
  const std::vector<std::shared_ptr<GuideItem>>& waitingItems() const { return waitingItems_; }
  bool collidersDisabled() const { return collidersDisabled_; }

  // Reset, and the settings back to their start values (tests).
  void ResetForTests();

 private:
  GuideManager();
  engine::Routine EnableCollidersNextFrame();
  void tryGuideList(const std::shared_ptr<GuideSum>& guide);
  void NextStepInternal();

  bool inGuide_ = false;
  std::map<int, std::shared_ptr<GuideUI>> uiByType_;
  std::map<int, ItemFactory> itemTypes_;
  std::vector<int> queuedIds_;
  std::vector<std::shared_ptr<GuideSum>> guideQueue_;
  std::shared_ptr<GuideSum> currentGuide_;
  int stepCursor_ = -1;
  std::vector<std::shared_ptr<GuideItem>> waitingItems_;
  bool collidersDisabled_ = false;
  // Colliders switched by the guides, by instance id, with the state each had before.
  std::unordered_map<int, std::pair<engine::Ref<engine::BoxCollider>, bool>> savedColliders_;
};

}  // namespace Guide
