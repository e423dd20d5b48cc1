/*
 * Builds message boxes and toasts, stacks the boxes and reports changes to listeners.
 * ShowMessageBox makes a box, fills it, pushes it on the stack and only then notifies, so
 * listeners see a finished box that is already in the list. Position and camera depth of the next
 * box follow from the number of listed boxes and are worked out again after each push and removal.
 * Stack, counters and listeners are static and shared by all callers.
 */
#include "startup/UICommon.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UILabel.h"
#include "foundation/Logger.h"
#include "resources/BundleManager.h"
#include "script_host/Lua.h"
#include "startup/LocalizationManager.h"
#include "startup/MessageBox.h"
#include "startup/MessageBoxButton.h"
#include "startup/ToastUI.h"

namespace {

constexpr const char* kMessageBoxTemplate = "MessageBox.prefab";
constexpr const char* kToastTemplate = "ToastUI.prefab";

// The id identifies an entry because std::function objects cannot be compared with each other.
struct ListenerEntry {
  int id;
  UICommon::Listener listener;
};

// A function-local static is built on first use, so listeners can be added even while other static
// objects are still being initialised.
std::vector<ListenerEntry>& Listeners() {
  static std::vector<ListenerEntry> listeners;
  return listeners;
}

// Ids count up from 1 and are not reused, so an old id cannot remove a later listener.
int& NextListenerId() {
  static int next = 1;
  return next;
}

// A copy of the template in the scene and the component T on its root; none (logged, the copy
// destroyed) when either is missing.
template <class T>
T* MakeFromTemplate(const char* name, const char* typeName) {
  auto prefab = BundleManager::Instance().GetAsset<engine::ObjectTemplate>(name);
  if (prefab == nullptr) {
    Logger::LogError(std::string("Cannot show ") + name + ": the template is missing");
    return nullptr;
  }
  engine::GameObject* root = engine::Instantiate(prefab);
  if (root == nullptr) return nullptr;
  T* component = root->GetComponent<T>();
  if (component == nullptr) {
    // The copy is destroyed here, and the null component then tells the caller that nothing was
    // made.
    Logger::LogError(std::string("Cannot show ") + name + ": its root carries no " + typeName);
    engine::Object::Destroy(root);
  }
  return component;
}

engine::GameObject* Child(engine::GameObject* parent, const char* name) {
  engine::GameObject* child = engine::GameObject::Create(name);
  child->transform()->SetParent(parent->transform(), false);
  return child;
}

// A box built here when the template cannot be had (a first start whose bundles are not there yet),
// so that a failure still reaches the player: a text and two buttons, nothing more.
MessageBox* MakePlainBox() {
  // This box has no camera, timer label or mask. Push therefore skips the depth step for it, and
  // only its buttons offer a way to answer.
  engine::GameObject* root = engine::GameObject::Create("MessageBox");
  auto* box = root->AddComponent<MessageBox>();
  box->titleLabel = engine::Ref<engine::UILabel>(Child(root, "Title")->AddComponent<engine::UILabel>());
  // Walks over the addresses of the two button fields, so one body builds both; comparing the
  // address tells which button is being made.
  for (engine::Ref<MessageBoxButton>* slot : {&box->button1, &box->button2}) {
    engine::GameObject* object = Child(root, slot == &box->button1 ? "Button1" : "Button2");
    auto* button = object->AddComponent<MessageBoxButton>();
    button->label = engine::Ref<engine::UILabel>(Child(object, "Label")->AddComponent<engine::UILabel>());
    button->messageBox = engine::Ref<MessageBox>(box);
    *slot = engine::Ref<MessageBoxButton>(button);
  }
  Logger::LogWarning("Showing a plain message box in place of the template");
  return box;
}

}  // namespace

MessageBox* UICommon::ShowMessageBox(const std::string& text, const std::string& firstText,
                                     MessageBoxCallback firstCallback, const std::optional<std::string>& secondText,
                                     MessageBoxCallback secondCallback, bool /*flag*/, int timerSeconds) {
  // A missing template does not end the call: the plain box takes over, so the text is still
  // shown.
  MessageBox* box = MakeFromTemplate<MessageBox>(kMessageBoxTemplate, "MessageBox");
  if (box == nullptr) box = MakePlainBox();
  if (engine::UILabel* title = box->titleLabel.get()) title->SetText(text);
  MessageBoxButton* first = box->button1.get();
  MessageBoxButton* second = box->button2.get();
  if (first != nullptr) first->SetData(firstText, std::move(firstCallback));
  // An empty string still counts as a second button; only nullopt gives the single-button layout.
  // In that layout secondCallback is not used and the second button is switched off.
  if (secondText.has_value()) {
    if (second != nullptr) {
      second->SetData(*secondText, std::move(secondCallback));
      second->transform()->SetLocalPosition(rightButtonPosition);
    }
    if (first != nullptr) first->transform()->SetLocalPosition(leftButtonPosition);
  } else {
    if (first != nullptr) first->transform()->SetLocalPosition(singleButtonPosition);
    if (second != nullptr) second->gameObject()->SetActive(false);
  }
  if (timerSeconds > 0) box->StartTimer(timerSeconds);
  Push(box);
  NotifyBox(ShellUIEvent::Kind::MessageBoxShown, box);
  return box;
}

// Gives the box the prepared position and depth, then prepares those of the next one. With the
// default values the first box gets z 0 and depth 100, the second z 10 and depth 101.
void UICommon::Push(MessageBox* box) {
  box->transform()->SetPosition(engine::Vector3(0.0f, 0.0f, nextZ));
  if (engine::Camera* camera = box->gameObject()->GetComponentInChildren<engine::Camera>()) {
    camera->SetDepth(static_cast<float>(nextDepth));
  }
  messageBoxes.emplace_back(box);
  const int count = static_cast<int>(messageBoxes.size());
  nextZ = static_cast<float>(count) * zStep;
  nextDepth = baseDepth + count;
  // Off and on again, so the toolkit lays the box out anew.
  box->gameObject()->SetActive(false);
  box->gameObject()->SetActive(true);
}

// The box itself is left for the caller to destroy. A box that is not listed changes nothing in
// the stack and notifies nobody.
void UICommon::RemoveMessageBox(MessageBox* box) {
  auto found = std::find(messageBoxes.begin(), messageBoxes.end(), engine::Ref<MessageBox>(box));
  // The null check matters because a listed reference whose box is gone could compare equal to a
  // null one.
  if (box != nullptr && found != messageBoxes.end()) {
    // The boxes above are copied and the stack is cut before anyone is notified, so a listener
    // that opens or removes boxes works on the shortened list and does not disturb this loop.
    std::vector<engine::Ref<MessageBox>> above(found + 1, messageBoxes.end());
    messageBoxes.erase(found, messageBoxes.end());
    NotifyBox(ShellUIEvent::Kind::MessageBoxClosed, box);
    for (const engine::Ref<MessageBox>& ref : above) {
      if (MessageBox* later = ref.get()) {
        // Notified before Destroy, since the event reads the text and button labels from the live
        // box.
        NotifyBox(ShellUIEvent::Kind::MessageBoxClosed, later);
        engine::Object::Destroy(later->gameObject());
      }
    }
  }
  // Counted afresh because listeners may have changed the stack. Removing the middle one of three
  // boxes leaves one, so the next gets z 10 and depth 101.
  const int count = static_cast<int>(messageBoxes.size());
  nextZ = static_cast<float>(count) * zStep;
  nextDepth = baseDepth + count;
}

ToastUI* UICommon::ShowToast(const std::string& text) {
  ToastUI* toast = MakeFromTemplate<ToastUI>(kToastTemplate, "ToastUI");
  // Toasts have no plain substitute: without the template nothing is shown and no listener is
  // told.
  if (toast == nullptr) return nullptr;
  if (engine::UILabel* label = toast->label.get()) label->SetText(text);
  ShellUIEvent event;
  event.kind = ShellUIEvent::Kind::ToastShown;
  event.text = text;
  Notify(event);
  return toast;
}

void UICommon::AskQuitGame() {
  ShowMessageBox(
      LocalizationManager::GetString("ask_leave_game"), LocalizationManager::GetString("yes"),
      [](MessageBox*) { Lua::QuitGame(); }, LocalizationManager::GetString("no"),
      [](MessageBox* box) {
        if (box != nullptr) box->Close();
      },
      false, 0);
}

int UICommon::AddListener(Listener listener) {
  const int id = NextListenerId()++;
  Listeners().push_back({id, std::move(listener)});
  return id;
}

void UICommon::RemoveListener(int id) {
  std::erase_if(Listeners(), [id](const ListenerEntry& entry) { return entry.id == id; });
}

void UICommon::Notify(const ShellUIEvent& event) {
  // The copy also keeps a listener's function alive while it runs, even if it removes itself. A
  // listener added during the event first hears the next one.
  const std::vector<ListenerEntry> running = Listeners();  // listeners may change the list
  for (const ListenerEntry& entry : running) {
    // A listener removed by an earlier one during this same event is no longer called.
    const bool stillListening = std::any_of(Listeners().begin(), Listeners().end(),
                                            [&entry](const ListenerEntry& e) { return e.id == entry.id; });
    if (stillListening && entry.listener) entry.listener(event);
  }
}

void UICommon::NotifyBox(ShellUIEvent::Kind kind, MessageBox* box) {
  // Saves collecting the text and labels when nobody listens.
  if (Listeners().empty()) return;
  ShellUIEvent event;
  event.kind = kind;
  event.box = box;
  event.text = box->text();
  event.buttons = box->ButtonLabels();
  Notify(event);
}

// Only the references are dropped: open boxes are not destroyed and listeners stay registered.
void UICommon::ResetForTests() {
  messageBoxes.clear();
  nextZ = startZ;
  nextDepth = baseDepth;
}
