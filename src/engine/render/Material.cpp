/*
 * Holds the values a material gives its shader and answers queries from its own tables first, then
 * from the shader. Names are turned into ids, so both forms of a call reach the same entry.
 * SetPass hands the material to the RenderRecorder singleton, which links it to the immediate-mode
 * draws that follow.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/render/RenderRecorder.h"

namespace engine {

// The base is initialised before shader_, so the name is read before the pointer is moved from. A
// null shader leaves the name empty.
Material::Material(std::shared_ptr<Shader> shader)
    : Asset(shader ? shader->name() : std::string()), shader_(shader ? std::move(shader) : Shader::ErrorShader()) {}

Material::Material(const Material& other)
    : Asset(other.name()),
      shader_(other.shader_),
      renderQueue_(other.renderQueue_),
      floats_(other.floats_),
      colors_(other.colors_),
      vectors_(other.vectors_),
      matrices_(other.matrices_),
      textures_(other.textures_),
      keywords_(other.keywords_) {}

void Material::SetShader(std::shared_ptr<Shader> shader) {
  shader_ = shader ? std::move(shader) : Shader::ErrorShader();
}

int Material::renderQueue() const {
  // Zero counts as a set queue; a negative value falls through to the shader's.
  if (renderQueue_ >= 0) return renderQueue_;
  return shader_ ? shader_->renderQueue() : RenderQueue::Geometry;
}

bool Material::HasProperty(std::string_view name) const {
  if (HasProperty(Shader::PropertyToID(name))) return true;
  return shader_ != nullptr && shader_->HasProperty(name);
}

bool Material::HasProperty(int id) const {
  auto has = [id](const auto& table) {
    return std::any_of(table.begin(), table.end(), [id](const auto& e) { return e.first == id; });
  };
  if (has(floats_) || has(colors_) || has(vectors_) || has(matrices_) || has(textures_)) return true;
  // The tables are keyed by id, but the shader is asked by name, hence the conversion back.
  return shader_ != nullptr && shader_->HasProperty(Shader::IDToProperty(id));
}

std::vector<int> Material::GetTexturePropertyIDs() const {
  std::vector<int> ids;
  for (const auto& e : textures_) ids.push_back(e.first);
  return ids;
}

void Material::EnableKeyword(std::string_view keyword) {
  // The check keeps each keyword in the list once.
  if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  std::erase_if(keywords_, [keyword](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

bool Material::SetPass(int pass) {
  // The recorder is given shared ownership, so the material must already belong to a shared_ptr;
  // for one on the stack lock() yields null and the pass is refused.
  std::shared_ptr<Material> self = std::static_pointer_cast<Material>(weak_from_this().lock());
  if (pass < 0 || self == nullptr) {
    Log::Error("Material.SetPass refused for '" + name() + "': pass " + std::to_string(pass));
    return false;
  }
  RenderRecorder::Instance().SetActivePass(std::move(self), pass);
  return true;
}

int Material::MainTexId() {
  static const int id = Shader::PropertyToID("_MainTex");
  return id;
}

int Material::ColorId() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}

}  // namespace engine
