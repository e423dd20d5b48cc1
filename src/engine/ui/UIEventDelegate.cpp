/*
 * Runs UI notifications, each one a stored callback or a method name sent as a message to a
 * target. ReadList builds a list from saved fields and keeps the entries that IsValid accepts; the
 * static Execute runs such a list from a copy.
 */
#include "engine/ui/UIEventDelegate.h"

#include <algorithm>

#include "engine/assets/SavedFields.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {

bool UIEventDelegate::IsValid() const {
  if (callback) return true;
  return !method.empty() && target.get() != nullptr;
}

void UIEventDelegate::Execute() const {
  // A callback takes precedence: target and method are ignored when it is set.
  if (callback) {
    callback();
    return;
  }
  // The target is resolved at each run, so one that is gone by then turns the call into a silent
  // no-op.
  Object* object = target.get();
  if (object == nullptr || method.empty()) return;
  if (auto* component = dynamic_cast<Component*>(object)) {
    if (!component->ReceiveMessage(method, {})) {
      const std::string owner = component->gameObject() ? component->gameObject()->name() : std::string();
      Log::Warning("UIEventDelegate: a component on '" + owner + "' has no method " + method);
    }
  } else if (auto* go = dynamic_cast<GameObject*>(object)) {
    go->SendMessage(method, {}, SendMessageOptions::RequireReceiver);
  }
}

void UIEventDelegate::Execute(std::vector<UIEventDelegate>& list) {
  if (list.empty()) return;
  const std::vector<UIEventDelegate> running = list;  // callbacks may change the list
  // One-shots leave before anything runs, so a callback that fires the same list again does not
  // repeat them.
  std::erase_if(list, [](const UIEventDelegate& d) { return d.oneShot; });
  for (const UIEventDelegate& d : running) d.Execute();
}

std::vector<UIEventDelegate> UIEventDelegate::ReadList(const SavedFields& fields, std::string_view name) {
  std::vector<UIEventDelegate> list;
  for (const SavedFields& entry : fields.GetNestedList(name)) {
    UIEventDelegate d(entry.GetReference("target").object, entry.GetString("method"), entry.GetBool("oneShot"));
    if (d.IsValid()) {
      list.push_back(std::move(d));
    } else {
      Log::Warning(fields.where() + ": a " + std::string(name) + " entry has no target or method");
    }
  }
  return list;
}

}  // namespace engine
