#include "engine/render/Shader.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct ShaderRegistry {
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
  std::vector<std::string> names{std::string()};
};

PropertyTable& Properties() {
  static PropertyTable* table = new PropertyTable();
  return *table;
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
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.ids.find(name);
  if (it != t.ids.end()) return it->second;
  const int id = static_cast<int>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id);
  return id;
}

std::string Shader::IDToProperty(int id) {
  PropertyTable& t = Properties();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (id <= 0 || static_cast<size_t>(id) >= t.names.size()) return std::string();
  return t.names[id];
}

}  // namespace engine
