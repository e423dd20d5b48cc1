#pragma once
// A shader as a named record (no GPU here): its name, default render queue and declared properties,
// found by exact name in a process-wide registry; also the table of property ids and the global shader
// values (textures, floats, keywords) that every shader sees.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture.h"

namespace engine {

namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

class Shader : public Asset {
 public:
  VANTOR_ASSET_CLASS(Shader, Asset)

  explicit Shader(std::string name, int renderQueue = RenderQueue::Geometry, std::vector<std::string> properties = {});

  int renderQueue() const { return renderQueue_; }
  const std::vector<std::string>& properties() const { return properties_; }
  bool HasProperty(std::string_view name) const;
  bool isSupported() const { return true; }

  // The registered shader of exactly that name, or null. Shaders loaded from bundles register themselves
  // (the newest of a name wins) and stay findable while anyone holds them; the renderer's own shaders
  // ("Unlit/Texture", "Mobile/Diffuse", ...) are always there.
  static std::shared_ptr<Shader> Find(std::string_view name);
  static void Register(const std::shared_ptr<Shader>& shader);
  // Shown in place of a shader that cannot be found.
  static std::shared_ptr<Shader> ErrorShader();

  // A stable id per property name for the whole run; ids start at 1. Any thread.
  static int PropertyToID(std::string_view name);
  // The name an id was made from, empty for an unknown id.
  static std::string IDToProperty(int id);

  // Values for every shader, kept for whoever reads them; unset ones read as null and 0. Main thread.
  static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture);
  static void SetGlobalTexture(int id, std::shared_ptr<Texture> texture);
  static std::shared_ptr<Texture> GetGlobalTexture(std::string_view name);
  static std::shared_ptr<Texture> GetGlobalTexture(int id);
  static void SetGlobalFloat(std::string_view name, float value);
  static void SetGlobalFloat(int id, float value);
  static float GetGlobalFloat(std::string_view name);
  static float GetGlobalFloat(int id);
  static void SetGlobalVector(std::string_view name, const Vector4& value);
  static Vector4 GetGlobalVector(std::string_view name);
  static void EnableKeyword(std::string_view keyword);
  static void DisableKeyword(std::string_view keyword);
  static bool IsKeywordEnabled(std::string_view keyword);

 private:
  int renderQueue_;
  std::vector<std::string> properties_;
};

}  // namespace engine
