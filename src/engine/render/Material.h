#pragma once
// A material as data: its shader, render queue, named float/colour/vector/texture/matrix properties
// (by name or by the id of Shader::PropertyToID) and keywords.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

class Material : public Asset {
 public:
  VANTOR_ASSET_CLASS(Material, Asset)

  // A null shader stands for the error shader.
  explicit Material(std::shared_ptr<Shader> shader);
  // A copy with its own instance id and the same name, shader, queue, properties and keywords.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void SetShader(std::shared_ptr<Shader> shader);

  // The queue set on the material, or the shader's when none was set (-1).
  int renderQueue() const;
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  // Holds a value of that name, or its shader declares it.
  bool HasProperty(std::string_view name) const;
  bool HasProperty(int id) const;

  void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
  void SetFloat(int id, float value) { Put(floats_, id, value); }
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id) const { return Get(floats_, id, 0.0f); }
  void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }

  void SetColor(std::string_view name, const Color& value) { SetColor(Shader::PropertyToID(name), value); }
  void SetColor(int id, const Color& value) { Put(colors_, id, value); }
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Color GetColor(int id) const { return Get(colors_, id, Color()); }

  void SetVector(std::string_view name, const Vector4& value) { SetVector(Shader::PropertyToID(name), value); }
  void SetVector(int id, const Vector4& value) { Put(vectors_, id, value); }
  Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  Vector4 GetVector(int id) const { return Get(vectors_, id, Vector4()); }

  void SetMatrix(std::string_view name, const Matrix4x4& value) { SetMatrix(Shader::PropertyToID(name), value); }
  void SetMatrix(int id, const Matrix4x4& value) { Put(matrices_, id, value); }
  Matrix4x4 GetMatrix(std::string_view name) const { return GetMatrix(Shader::PropertyToID(name)); }
  Matrix4x4 GetMatrix(int id) const { return Get(matrices_, id, Matrix4x4::identity); }

  void SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
    SetTexture(Shader::PropertyToID(name), std::move(value));
  }
  void SetTexture(int id, std::shared_ptr<Texture> value) { Put(textures_, id, std::move(value)); }
  std::shared_ptr<Texture> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
  std::shared_ptr<Texture> GetTexture(int id) const { return Get(textures_, id, std::shared_ptr<Texture>()); }
  // Ids of the textures set, in the order they were first set.
  std::vector<int> GetTexturePropertyIDs() const;

  // "_MainTex" and "_Color".
  std::shared_ptr<Texture> mainTexture() const { return GetTexture(MainTexId()); }
  void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(MainTexId(), std::move(texture)); }
  Color color() const { return GetColor(ColorId()); }
  void SetColor(const Color& value) { SetColor(ColorId(), value); }

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::vector<std::string>& shaderKeywords() const { return keywords_; }

  // Makes this material's pass the one the next immediate-mode draws (GL) use; false for a negative
  // pass or a material not held by a shared pointer.
  bool SetPass(int pass);

  static int MainTexId();
  static int ColorId();

 private:
  template <class T>
  using Table = std::vector<std::pair<int, T>>;

  // Materials hold a handful of properties: a flat table beats a hash map here.
  template <class T, class V>
  static void Put(Table<T>& table, int id, V&& value) {
    for (auto& [key, v] : table) {
      if (key == id) {
        v = std::forward<V>(value);
        return;
      }
    }
    table.emplace_back(id, std::forward<V>(value));
  }
  template <class T>
  static T Get(const Table<T>& table, int id, T fallback) {
    for (const auto& [key, v] : table)
      if (key == id) return v;
    return fallback;
  }

  std::shared_ptr<Shader> shader_;
  int renderQueue_ = -1;
  Table<float> floats_;
  Table<Color> colors_;
  Table<Vector4> vectors_;
  Table<Matrix4x4> matrices_;
  Table<std::shared_ptr<Texture>> textures_;
  std::vector<std::string> keywords_;
};

}  // namespace engine
