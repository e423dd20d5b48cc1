#pragma once
// The shaders of the bundle "shaders" by their exact names, with the renderer's shaders as fallback.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {
class AssetBundle;
class Shader;
}  // namespace engine

namespace Vantor::AssetsRes {

class ShadersCache {
 public:
  // Empties the cache, then loads every entry of the bundle that is a shader and keeps it under the
  // shader's own name (a later one of a name replaces the earlier). None logs "No bundle of shaders!".
  void LoadBundle(const std::shared_ptr<engine::AssetBundle>& bundle);
  // The cached shader, else the renderer's shader of that name, else (logged) the fallback's; none,
  // with a warning, when there is none. Shaders found outside the cache are not added to it.
  std::shared_ptr<engine::Shader> Get(std::string_view name, std::optional<std::string_view> fallback = std::nullopt);
  // The instance id of Get(name), or -1 when there is no shader.
  int GetShaderId(std::string_view name);

  size_t Count() const { return shaders.size(); }
  void Clear() { shaders.clear(); }

 private:
  std::shared_ptr<engine::Shader> Find(std::string_view name) const;

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, std::shared_ptr<engine::Shader>, Hash, std::equal_to<>> shaders;
};

}  // namespace Vantor::AssetsRes
