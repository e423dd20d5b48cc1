#pragma once
// Component types by name: make a component from its registered name, and test a component against one.
// Object templates, scenes and scripts name component types this way. Transform, Component and Behaviour are
// known from the start; Transform cannot be made (every object has one).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry {
 public:
  struct Entry {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for types that cannot be made
    bool (*isA)(const Component*) = nullptr;
  };

  // Registers T under name; a second registration of the name replaces the first. Main thread.
  template <class T>
  static void Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    Entry e;
    e.name = std::move(name);
    e.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      e.create = [] {
        auto c = std::make_unique<T>();
        if constexpr (std::is_base_of_v<Behaviour, T>) c->SetEventMask(BehaviourEventsOf<T>());
        return std::unique_ptr<Component>(std::move(c));
      };
    }
    e.isA = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    Add(std::move(e));
  }
  // Registers a type that is never made by name.
  template <class T>
  static void RegisterAbstract(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    Entry e;
    e.name = std::move(name);
    e.type = typeid(T);
    e.isA = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    Add(std::move(e));
  }

  // A new component of the named type (not yet on an object), or null for an unknown or unmakeable name.
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Has(std::string_view name);
  // True when the component is of the named type or derives from it; false for unknown names.
  static bool IsA(const Component* component, std::string_view name);
  // The registered name of the component's own type, or empty.
  static std::string NameOf(const Component* component);
  static std::vector<std::string> Names();

 private:
  static void Add(Entry entry);
};

}  // namespace engine
