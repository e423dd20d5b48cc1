/*
 * Keeps one process-wide list of component types and searches it from the front, by name for
 * Create, Has and IsA and by exact type for NameOf. Three built-in types are entered when the list
 * is first used; the Register templates bring in others through Add.
 */
#include "engine/core/ComponentRegistry.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {
namespace {

std::vector<ComponentRegistry::Entry>& Entries() {
  // Made on first use, so a registration from another file's static initializer finds it ready.
  static std::vector<ComponentRegistry::Entry>* entries = [] {
    auto* list = new std::vector<ComponentRegistry::Entry>();  // lives to the end of the process
    // The null pointer argument carries only a type, from which T is taken. The unary plus turns
    // the inner lambda, which captures nothing, into the plain function pointer that isA holds.
    auto isA = [](auto* tag) {
      using T = std::remove_pointer_t<decltype(tag)>;
      return +[](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    };
    // The empty maker in these three entries is what makes Create answer null for them.
    list->push_back({"Component", typeid(Component), {}, isA(static_cast<Component*>(nullptr))});
    list->push_back({"Behaviour", typeid(Behaviour), {}, isA(static_cast<Behaviour*>(nullptr))});
    list->push_back({"Transform", typeid(Transform), {}, isA(static_cast<Transform*>(nullptr))});
    return list;
  }();
  return *entries;
}

const ComponentRegistry::Entry* FindEntry(std::string_view name) {
  for (const auto& e : Entries())
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace

void ComponentRegistry::Add(Entry entry) {
  auto& entries = Entries();
  // A replaced entry keeps its place in the list, which counts in NameOf when one type has two
  // names: the earlier entry wins.
  auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == entry.name; });
  if (it != entries.end()) {
    *it = std::move(entry);
  } else {
    entries.push_back(std::move(entry));
  }
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  const Entry* e = FindEntry(name);
  return e != nullptr && e->create ? e->create() : nullptr;
}

bool ComponentRegistry::Has(std::string_view name) { return FindEntry(name) != nullptr; }

bool ComponentRegistry::IsA(const Component* component, std::string_view name) {
  const Entry* e = FindEntry(name);
  return component != nullptr && e != nullptr && e->isA(component);
}

std::string ComponentRegistry::NameOf(const Component* component) {
  if (component == nullptr) return {};
  // Gives the dynamic type, as Component is polymorphic. An unregistered subclass of AudioSource
  // therefore has no name here, though IsA answers true for "AudioSource".
  const std::type_index type = typeid(*component);
  for (const auto& e : Entries())
    if (e.type == type) return e.name;
  return {};
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> names;
  for (const auto& e : Entries()) names.push_back(e.name);
  return names;
}

}  // namespace engine
