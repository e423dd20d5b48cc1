/*
 * Holds the process-wide shader state: shaders by name, property names with their integer ids, and
 * global values with keywords. The name overloads of the global setters and getters turn the name
 * into an id through PropertyToID and then search a flat table by that id. Each of the three
 * stores is built on first use and is not destroyed at exit. Only the property table takes a lock.
 */
#include "engine/render/Shader.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <unordered_map>

namespace engine {
namespace {

// is_transparent here, together with std::equal_to<>, lets the maps be searched with a string_view
// without building a std::string.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct ShaderRegistry {
  // Weak entries do not keep a shader alive. A dead one stays in the map, and Find treats it as
  // missing until Register overwrites that name.
  std::unordered_map<std::string, std::weak_ptr<Shader>, StringHash, std::equal_to<>> byName;
  std::vector<std::shared_ptr<Shader>> builtins;  // the renderer's own shaders live for the run
  std::shared_ptr<Shader> error;

  ShaderRegistry() {
    const std::pair<const char*, int> kBuiltins[] = {
        {"Unlit/Texture", RenderQueue::Geometry},        {"Unlit/Color", RenderQueue::Geometry},
        {"Unlit/Transparent", RenderQueue::Transparent}, {"Mobile/Diffuse", RenderQueue::Geometry},
        {"Sprites/Default", RenderQueue::Transparent},   {"Hidden/InternalErrorShader", RenderQueue::Geometry},
    };
    for (const auto& [name, queue] : kBuiltins) {
      auto shader = std::make_shared<Shader>(name, queue, std::vector<std::string>{"_MainTex", "_Color"});
      builtins.push_back(shader);
      byName[name] = shader;
    }
    // Relies on the error shader being the last row of kBuiltins; rows added after it would change
    // what ErrorShader returns.
    error = builtins.back();
  }
};

ShaderRegistry& Registry() {
  static ShaderRegistry* registry = new ShaderRegistry();  // outlives static objects at exit
  return *registry;
}

struct PropertyTable {
  std::mutex mutex;
  std::unordered_map<std::string, int, StringHash, std::equal_to<>> ids;
  // The empty string takes index 0, so the first real name gets id 1 and an id is directly the
  // index into names.
  std::vector<std::string> names{std::string()};
};

PropertyTable& Properties() {
  static PropertyTable* table = new PropertyTable();
  return *table;
}

struct GlobalValues {
  std::vector<std::pair<int, std::shared_ptr<Texture>>> textures;
  std::vector<std::pair<int, float>> floats;
  std::vector<std::pair<int, Vector4>> vectors;
  std::vector<std::string> keywords;
};

GlobalValues& Globals() {
  static GlobalValues* globals = new GlobalValues();
  return *globals;
}

// A handful of globals at most: a flat table beats a hash map.
template <class T, class V>
void Put(std::vector<std::pair<int, T>>& table, int id, V&& value) {
  // A linear search replaces the value of a known id, so an id appears at most once in a table.
  for (auto& [key, v] : table) {
    if (key == id) {
      v = std::forward<V>(value);
      return;
    }
  }
  table.emplace_back(id, std::forward<V>(value));
}

template <class T>
T Get(const std::vector<std::pair<int, T>>& table, int id) {
  for (const auto& [key, v] : table)
    if (key == id) return v;
  // An unset id yields a value-initialized T: null for a texture, 0 for a float. A texture set to
  // null therefore reads the same as one not set.
  return T();
}

}  // namespace

Shader::Shader(std::string name, int renderQueue, std::vector<std::string> properties)
    : Asset(std::move(name)), renderQueue_(renderQueue), properties_(std::move(properties)) {}

bool Shader::HasProperty(std::string_view name) const {
  return std::find(properties_.begin(), properties_.end(), name) != properties_.end();
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  ShaderRegistry& r = Registry();
  auto it = r.byName.find(name);
  if (it == r.byName.end()) return nullptr;
  std::shared_ptr<Shader> shader = it->second.lock();
  // A shader can still be held by someone and yet no longer be alive as an asset; both cases count
  // as not found.
  if (shader == nullptr || !shader->IsAlive()) return nullptr;
  return shader;
}

void Shader::Register(const std::shared_ptr<Shader>& shader) {
  if (shader == nullptr) return;
  Registry().byName[shader->name()] = shader;
}

std::shared_ptr<Shader> Shader::ErrorShader() { return Registry().error; }

int Shader::PropertyToID(std::string_view name) {
  PropertyTable& t = Properties();
  // The lock spans lookup and insertion, so two threads asking for the same new name get the same
  // id.
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.ids.find(name);
  if (it != t.ids.end()) return it->second;
  // The size is read before the append, which makes it the index of the new name.
  const int id = static_cast<int>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id);
  return id;
}

std::string Shader::IDToProperty(int id) {
  PropertyTable& t = Properties();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (id <= 0 || static_cast<size_t>(id) >= t.names.size()) return std::string();
  // Returned by value, because another thread may grow names and move its strings once the lock is
  // released.
  return t.names[id];
}

void Shader::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  SetGlobalTexture(PropertyToID(name), std::move(texture));
}

void Shader::SetGlobalTexture(int id, std::shared_ptr<Texture> texture) {
  Put(Globals().textures, id, std::move(texture));
}

std::shared_ptr<Texture> Shader::GetGlobalTexture(std::string_view name) {
  // Even a read assigns an id to a name not seen before.
  return GetGlobalTexture(PropertyToID(name));
}

std::shared_ptr<Texture> Shader::GetGlobalTexture(int id) { return Get(Globals().textures, id); }

void Shader::SetGlobalFloat(std::string_view name, float value) { SetGlobalFloat(PropertyToID(name), value); }

void Shader::SetGlobalFloat(int id, float value) { Put(Globals().floats, id, value); }

float Shader::GetGlobalFloat(std::string_view name) { return GetGlobalFloat(PropertyToID(name)); }

float Shader::GetGlobalFloat(int id) { return Get(Globals().floats, id); }

void Shader::SetGlobalVector(std::string_view name, const Vector4& value) {
  Put(Globals().vectors, PropertyToID(name), value);
}

Vector4 Shader::GetGlobalVector(std::string_view name) { return Get(Globals().vectors, PropertyToID(name)); }

void Shader::EnableKeyword(std::string_view keyword) {
  // The check keeps each keyword in the list once, so enabling it twice still needs just one
  // DisableKeyword; enables are not counted.
  if (!IsKeywordEnabled(keyword)) Globals().keywords.emplace_back(keyword);
}

void Shader::DisableKeyword(std::string_view keyword) {
  std::erase_if(Globals().keywords, [keyword](const std::string& k) { return k == keyword; });
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
  const std::vector<std::string>& keywords = Globals().keywords;
  return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

}  // namespace engine
