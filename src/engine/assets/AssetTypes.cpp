/*
 * Keeps the process-wide registry that maps entry type names to loaders and class names to class
 * records. The first Register, Find or FindClass call fills in the built-in types, so callers need
 * no set-up step.
 */
#include "engine/assets/AssetTypes.h"

#include <mutex>
#include <unordered_map>

#include "engine/assets/AsciiFold.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"

namespace engine {
namespace {

struct TypeRegistry {
  std::unordered_map<std::string, AssetTypeInfo, AsciiFoldHash, AsciiFoldEqual> types;
  // Keys view the names inside the class records, which must therefore outlive the registry.
  std::unordered_map<std::string_view, const AssetClass*> classes;
  bool builtinsDone = false;
};

TypeRegistry& Registry() {
  static auto* registry = new TypeRegistry();
  return *registry;
}

void EnsureBuiltins() {
  TypeRegistry& r = Registry();
  if (r.builtinsDone) return;
  r.builtinsDone = true;  // first, so the registrations below do not come back here
  RegisterBuiltinAssetTypes();
}

}  // namespace

AssetPtr AssetLoadContext::FindAsset(std::string_view name, const AssetClass& type) const {
  return Resources::ResolveReference(bundle, name, type);
}

void AssetTypes::Register(std::string typeName, const AssetClass& produces, AssetLoader loader) {
  // Built-ins go in first; otherwise their later registration would replace a custom loader of the
  // same name.
  EnsureBuiltins();
  RegisterClass(produces);
  TypeRegistry& r = Registry();
  AssetTypeInfo info{typeName, &produces, std::move(loader)};
  r.types.insert_or_assign(std::move(typeName), std::move(info));
}

const AssetTypeInfo* AssetTypes::Find(std::string_view typeName) {
  EnsureBuiltins();
  TypeRegistry& r = Registry();
  auto it = r.types.find(typeName);
  return it == r.types.end() ? nullptr : &it->second;
}

void AssetTypes::RegisterClass(const AssetClass& assetClass) {
  TypeRegistry& r = Registry();
  // Walks up to the root, so registering Texture2D also makes Texture and Asset known. emplace
  // keeps the first record of a name.
  for (const AssetClass* c = &assetClass; c != nullptr; c = c->base) r.classes.emplace(c->name, c);
}

const AssetClass* AssetTypes::FindClass(std::string_view className) {
  EnsureBuiltins();
  TypeRegistry& r = Registry();
  auto it = r.classes.find(className);
  return it == r.classes.end() ? nullptr : it->second;
}

}  // namespace engine
