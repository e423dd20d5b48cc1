/*
 * Runs tutorial guides one step at a time on a persistent root object. Guide text is parsed into
 * steps through factories registered by kind, and a guide either starts at once or waits in a
 * queue until its first key step has found its target. StartGuide sets the cursor before the first
 * step; NextStep then removes the old pointer and starts the next step's routine on the root's
 * behaviour, until the list runs out and the finish event is raised. PrepareGuideRoot has to run
 * before a step starts, because the routines need that host. A failed step or a time-out goes
 * through Reset, which drops all guides and restores the colliders.
 */
#include "input_guide/GuideManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/UITools.h"
#include "foundation/JsonHelper.h"
#include "foundation/Logger.h"
#include "input_guide/ClickGuideItem.h"
#include "input_guide/DragGuideItem.h"
#include "input_guide/DragGuideUIImp.h"
#include "input_guide/GuideBehaviour.h"
#include "input_guide/GuideUITestImp.h"
#include "input_guide/InputManager.h"
#include "input_guide/ScenarioGuideItem.h"
#include "input_guide/ScenarioGuideUIImp.h"
#include "resources/BundleManager.h"
#include "startup/BaseDefine.h"

namespace Guide {

namespace {

constexpr const char* kRootName = "GuideBehaviour";
constexpr const char* kRootTemplate = "GuideUIRoot.prefab";

bool HasHideFlags(const engine::Object& object) { return object.hideFlags() != engine::HideFlags::None; }

}  // namespace

GuideManager& GuideManager::Instance() {
  static GuideManager* manager = new GuideManager();  // lives for the program, as the guides do
  return *manager;
}

GuideManager::GuideManager() {
  // The number is matched against the "type" of a JSON record, so changing it changes how existing
  // guide texts are read.
  RegisterItem(0, [] { return std::make_shared<ClickGuideItem>(); });
  RegisterItem(1, [] { return std::make_shared<DragGuideItem>(); });
  RegisterItem(2, [] { return std::make_shared<ScenarioGuideItem>(); });
  RegisterUI(0, std::make_shared<GuideUITestImp>());
  RegisterUI(1, std::make_shared<DragGuideUIImp>());
  RegisterUI(2, std::make_shared<ScenarioGuideUIImp>());
}

// The first registration of a kind wins, so the kinds registered by the constructor cannot be
// replaced later.
void GuideManager::RegisterUI(int kind, std::shared_ptr<GuideUI> ui) {
  if (uiByType_.contains(kind)) {
    Logger::Log("<color=yellow>type: " + std::to_string(kind) + " already registered. </color>");
    return;
  }
  uiByType_.emplace(kind, std::move(ui));
}

void GuideManager::RegisterItem(int kind, ItemFactory factory) {
  if (itemTypes_.contains(kind)) {
    Logger::Log("<color=yellow>type: " + std::to_string(kind) + " already registered. </color>");
    return;
  }
  itemTypes_.emplace(kind, std::move(factory));
}

// The manager keeps ownership; entries are never removed, so the pointer stays valid. An unknown
// kind gives null.
GuideUI* GuideManager::GetGuideUI(int kind) const {
  auto it = uiByType_.find(kind);
  return it != uiByType_.end() ? it->second.get() : nullptr;
}

engine::GameObject* GuideManager::root() const {
  GuideBehaviour* b = behaviour.get();
  return b != nullptr ? b->gameObject() : nullptr;
}

void GuideManager::PrepareGuideRoot() {
  engine::GameObject* rootObject = engine::GameObject::Find(kRootName);
  if (rootObject == nullptr) {
    auto original = BundleManager::Instance().GetAsset<engine::ObjectTemplate>(kRootTemplate);
    if (original != nullptr) rootObject = original->Instantiate();
    if (rootObject == nullptr) {
      // The guide still runs without its own UI camera; only the pointers lose their placement.
      Logger::LogError(std::string("Cannot make the guide root from ") + kRootTemplate);
      rootObject = engine::GameObject::Create(kRootName);
    }
    // The next call looks the root up by this name; under the template's own name it would not be
    // found and a second root would be made.
    rootObject->SetName(kRootName);
    if (rootObject->GetComponent<GuideBehaviour>() == nullptr) rootObject->AddComponent<GuideBehaviour>();
    engine::Object::DontDestroyOnLoad(rootObject);
  }
  // A root found by name skipped the block above, so it may still lack the component.
  GuideBehaviour* host = rootObject->GetComponent<GuideBehaviour>();
  if (host == nullptr) host = rootObject->AddComponent<GuideBehaviour>();
  behaviour = host;
  engine::Camera* camera = rootObject->GetComponentInChildren<engine::Camera>(true);
  UICamera = camera;
  // The root can be reused from one guide to the next, so the corners are rebuilt, not appended.
  // Without a camera the list stays empty.
  Corners.clear();
  if (camera != nullptr) {
    for (const engine::Vector3& corner : engine::UITools::GetWorldCorners(*camera))
      Corners.push_back(rootObject->transform()->InverseTransformPoint(corner));
  }
}

std::optional<std::vector<std::shared_ptr<GuideItem>>> GuideManager::ParseGuideList(std::string_view json,
                                                                                   std::string* error) {
  auto records = Vantor::JsonHelper::GetJsonArray<GuideJsonItem>(json, error);
  if (!records) return std::nullopt;
  std::vector<std::shared_ptr<GuideItem>> steps;
  std::vector<std::shared_ptr<GuideItem>> heldBack;
  for (const GuideJsonItem& record : *records) {
    auto type = itemTypes_.find(record.type);
    // A record of unknown kind is skipped and the rest still load, so step indexes count the steps
    // made, not the records in the text.
    if (type == itemTypes_.end()) {
      Logger::LogError("Can't find guideItemType which type is : " + std::to_string(record.type));
      continue;
    }
    std::shared_ptr<GuideItem> step = type->second();
    step->Parse(record);
    steps.push_back(step);
    if (!step->IsKeyNode()) {
      heldBack.push_back(step);
      continue;
    }
    // Each held-back step gets the nearest key step after it. With A and B not key and C key, both
    // A and B point to C; steps after the last key step keep a null NextKeyItem.
    for (const auto& waiting : heldBack) waiting->NextKeyItem = step;
    heldBack.clear();
  }
  return steps;
}

bool GuideManager::ActiveGuideJSON(std::string_view json) {
  std::string error;
  auto steps = ParseGuideList(json, &error);
  if (!steps) {
    Logger::LogError("Guide text is not a JSON array of steps: " + error);
    return false;
  }
  PrepareGuideRoot();
  auto guide = std::make_shared<GuideSum>();
  guide->Init(std::move(*steps), GuideSum::Type::force);
  StartGuide(guide);
  return true;
}

bool GuideManager::ActiveGuide(const std::string& path) { return ActiveGuideJSON(BaseDefine::LoadFromFile(path)); }

void GuideManager::StartGuide(const std::shared_ptr<GuideSum>& guide) {
  // Two guides at once would fight over the colliders, the pointer and the time-out.
  if (guide != currentGuide_) EndCurrentGuide();
  inGuide_ = true;
  currentGuide_ = guide;
  // NextStep increments before it reads, so -1 makes the first step index 0.
  stepCursor_ = -1;
  NextStep();
}

void GuideManager::EndCurrentGuide() {
  if (!inGuide_ || currentGuide_ == nullptr) return;
  // The step has to be stopped while the guide and cursor are still set, as CurrentGuideItem reads
  // both.
  if (std::shared_ptr<GuideItem> step = CurrentGuideItem()) step->StopGuide();
  DestroyGuideUI();
  EnableColliders();
  collidersDisabled_ = false;
  currentGuide_ = nullptr;
  stepCursor_ = -1;
  inGuide_ = false;
}

// Null before the first step, and also after the last one, when the cursor equals the list's size.
std::shared_ptr<GuideItem> GuideManager::CurrentGuideItem() const {
  if (currentGuide_ == nullptr || stepCursor_ < 0 ||
      stepCursor_ >= static_cast<int>(currentGuide_->GuideList.size()))
    return nullptr;
  return currentGuide_->GuideList[static_cast<size_t>(stepCursor_)];
}

// Also covers exceptions from finish handlers, which are raised inside NextStepInternal.
void GuideManager::NextStep() {
  try {
    NextStepInternal();
  } catch (const std::exception& failure) {
    Logger::LogError(std::string("Guide step failed: ") + failure.what());
    Reset();
  }
}

void GuideManager::NextStepInternal() {
  DestroyGuideUI();
  // Cleared at each change of step, so that a later true means a step has switched colliders off
  // since then.
  collidersDisabled_ = false;
  if (currentGuide_ == nullptr) {
    Reset();
    return;
  }
  // For a guide of two steps the cursor goes -1, 0, 1 and then 2, which equals the size and ends
  // the guide.
  ++stepCursor_;
  if (stepCursor_ < static_cast<int>(currentGuide_->GuideList.size())) {
    std::shared_ptr<GuideItem> step = CurrentGuideItem();
    GuideBehaviour* host = behaviour.get();
    if (step == nullptr || host == nullptr) {
      Reset();
      return;
    }
    host->StartCoroutine(step->DoGuide());
    return;
  }
  // Cleared before the event, so a finish handler sees no running guide and ActiveGuide below can
  // go on to the queue. currentGuide_ stays set; GuideManagerWrapper uses that to recognise a
  // guide without steps.
  inGuide_ = false;
  OnGuideFinish.Raise();
  // The host is read again here because a finish handler may have called Reset.
  if (GuideBehaviour* host = behaviour.get()) host->StartCoroutine(EnableCollidersNextFrame());
  ActiveGuide();
}

engine::Routine GuideManager::EnableCollidersNextFrame() {
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  // A guide started during the two frames may have switched colliders off for its own step;
  // restoring them now would open the targets it blocks.
  if (!collidersDisabled_) EnableColliders();
}

// Has to be called before NextStep, which moves the cursor; otherwise handlers would get the index
// of the following step.
void GuideManager::PostOnNextStep(engine::GameObject* object) {
  int index = -1;
  if (std::shared_ptr<GuideItem> step = CurrentGuideItem()) index = stepCursor_;
  onNextStep.Raise(object, index);
}

void GuideManager::DisableOtherColliders(const std::vector<engine::GameObject*>& kept) {
  collidersDisabled_ = true;
  for (engine::BoxCollider* box : engine::BoxCollider::AllLoaded()) {
    engine::GameObject* owner = box->gameObject();
    if (HasHideFlags(*box) || owner == nullptr || HasHideFlags(*owner)) continue;
    // try_emplace keeps the first state seen. A collider that was on is saved as true; when a
    // second step finds it off, the entry stays true, so it comes back on at the end.
    savedColliders_.try_emplace(box->GetInstanceID(), box, box->enabled());
    // This also switches on a kept object's collider that was off before.
    box->SetEnabled(std::find(kept.begin(), kept.end(), owner) != kept.end());
  }
  if (InputManager* input = InputManager::Instance()) input->SetEnabled(false);
}

void GuideManager::EnableColliders() {
  // What was off before the guide stays off; colliders made since keep their own state.
  std::unordered_map<int, std::pair<engine::Ref<engine::BoxCollider>, bool>> saved;
  // Emptying the map makes the next DisableOtherColliders save fresh states. Colliders destroyed
  // meanwhile yield null below and are skipped.
  saved.swap(savedColliders_);
  for (const auto& [id, entry] : saved)
    if (engine::BoxCollider* live = entry.first.get()) live->SetEnabled(entry.second);
  if (InputManager* input = InputManager::Instance()) input->SetEnabled(true);
}

void GuideManager::ShowGuideUI(engine::GameObject* object) {
  guideUIObject = object;
  if (object == nullptr) return;
  // Corners are in the root's local space, so the object goes directly under the root before it
  // receives them.
  if (engine::GameObject* r = root()) object->transform()->SetParent(r->transform(), true);
  object->transform()->SetLocalScale(engine::Vector3::one);
  object->SendMessage("OnShowGuideUI", Corners, engine::SendMessageOptions::DontRequireReceiver);
}

void GuideManager::DestroyGuideUI() {
  if (engine::GameObject* shown = guideUIObject.get()) engine::Object::Destroy(shown);
  guideUIObject.Reset();
}

void GuideManager::OnFindTargetTimeOut() {
  EnableColliders();
  // Taken before Reset, which clears this event and would lose the handlers.
  const auto handlers = FindTargetTimeOutCallback.TakeAll();
  // The reset comes first, so that a guide the callback starts is not reset with the one that timed out.
  Reset();
  for (const auto& handler : *handlers) (*handler)();
}

void GuideManager::Reset() {
  // The flag outlives the list: a search that still ends later sees StopSearch in its callback and
  // does not start its guide.
  for (const auto& waiting : waitingItems_) waiting->StopSearch = true;
  waitingItems_.clear();
  if (std::shared_ptr<GuideItem> step = CurrentGuideItem()) step->StopGuide();
  queuedIds_.clear();
  guideQueue_.clear();
  currentGuide_ = nullptr;
  stepCursor_ = -1;
  FindTargetTimeOutCallback.Clear();
  OnGuideFinish.Clear();
  onNextStep.Clear();
  DestroyGuideUI();
  inGuide_ = false;
  EnableColliders();
  // Routines hosted on the root end with it, so the next guide needs PrepareGuideRoot again.
  // Registered kinds, TimeOutLimit and AutoGuide are kept.
  if (engine::GameObject* r = root()) engine::Object::Destroy(r);
  behaviour.Reset();
  UICamera.Reset();
  Corners.clear();
}

void GuideManager::ResetForTests() {
  Reset();
  TimeOutLimit = 20.0f;
  AutoGuide = false;
  collidersDisabled_ = false;
  savedColliders_.clear();
}

void GuideManager::PrepareGuideJson(int id, std::string_view json, GuideSum::Type type) {
  if (std::find(queuedIds_.begin(), queuedIds_.end(), id) != queuedIds_.end()) {
    Logger::LogWarning("prevent guide : " + std::to_string(id));
    return;
  }
  Logger::Log(json);
  std::string error;
  auto steps = ParseGuideList(json, &error);
  if (!steps) {
    Logger::LogError("Guide text is not a JSON array of steps: " + error);
    return;
  }
  if (steps->empty()) return;
  auto guide = std::make_shared<GuideSum>();
  guide->Init(std::move(*steps), type);
  guideQueue_.push_back(guide);
  // The id is recorded only once the guide is queued, so an id whose text was unreadable or had no
  // steps can be used again.
  queuedIds_.push_back(id);
}

void GuideManager::ActiveGuide() {
  if (inGuide_ || !waitingItems_.empty() || guideQueue_.empty()) return;
  PrepareGuideRoot();
  // The guide stays at the front of the queue during the search; the search's callback removes it.
  tryGuideList(guideQueue_.front());
}

void GuideManager::tryGuideList(const std::shared_ptr<GuideSum>& guide) {
  if (guide == nullptr || guide->GuideList.empty() || inGuide_) return;
  auto key = std::find_if(guide->GuideList.begin(), guide->GuideList.end(),
                          [](const auto& step) { return step != nullptr && step->IsKeyNode(); });
  if (key == guide->GuideList.end()) return;
  std::shared_ptr<GuideItem> step = *key;
  GuideBehaviour* host = behaviour.get();
  if (host == nullptr) return;
  // A non-empty list keeps ActiveGuide from starting a second search while this one runs.
  waitingItems_.push_back(step);
  // Weak references keep the callback from holding the guide and step alive by itself; after a
  // Reset they may lock to null.
  std::weak_ptr<GuideSum> weakGuide = guide;
  std::weak_ptr<GuideItem> weakStep = step;
  host->StartCoroutine(step->FindTarget([this, weakGuide, weakStep] {
    std::shared_ptr<GuideSum> g = weakGuide.lock();
    std::shared_ptr<GuideItem> s = weakStep.lock();
    std::erase(guideQueue_, g);
    std::erase(waitingItems_, s);
    // The guide starts from its first step, even when the key step that was found comes later in
    // the list.
    if (g != nullptr && s != nullptr && !s->StopSearch) StartGuide(g);
  }));
}

}  // namespace Guide
