#pragma once
// One entry of a UI notification list (a button's clicks, a tween's end): a callback, or a named
// method of a target component or object, as templates bind them.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class SavedFields;

struct UIEventDelegate {
  std::function<void()> callback;
  Ref<Object> target;  // a component (its method) or a scene object (its components' methods)
  std::string method;
  bool oneShot = false;  // removed from its list after it ran once

  UIEventDelegate() = default;
  UIEventDelegate(std::function<void()> fn, bool once = false) : callback(std::move(fn)), oneShot(once) {}
  UIEventDelegate(Object* targetObject, std::string methodName, bool once = false)
      : target(targetObject), method(std::move(methodName)), oneShot(once) {}

  // A callback, or a named method of a target that still exists.
  bool IsValid() const;
  void Execute() const;

  // Runs every entry of the list in order; entries added or removed meanwhile take effect next
  // time. One-shot entries are removed.
  static void Execute(std::vector<UIEventDelegate>& list);
  // Reads a saved list of {"target": reference, "method": name, "oneShot": bool}.
  static std::vector<UIEventDelegate> ReadList(const SavedFields& fields, std::string_view name);
};

}  // namespace engine
