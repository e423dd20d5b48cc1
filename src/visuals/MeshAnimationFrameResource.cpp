/*
 * Reads a model's animations from JSON and finds them by name. FromData and Load differ in where
 * the document comes from and where mesh references are looked up; both hand a resolver to
 * FromJson, which builds the animations and calls ReadMesh for each frame. Reading is all or
 * nothing: the first bad animation or mesh refuses the whole resource. Lookups go through a map
 * that BuildMap fills on the first one.
 */
#include "visuals/MeshAnimationFrameResource.h"

#include <nlohmann/json.hpp>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

// Runs once, from const lookups, which is why the map and the flag are mutable. Entries put into
// _framData after the first lookup are not found by name. Of two animations with the same name the
// earlier one wins, because emplace does not overwrite.
void MeshAnimationFrameResource::BuildMap() const {
  if (mapBuilt_) return;
  mapBuilt_ = true;
  for (const auto& frames : _framData)
    if (frames) _dictFrameData.emplace(frames->_name, frames);
}

bool MeshAnimationFrameResource::HasAnimation(std::string_view name) const {
  BuildMap();
  return _dictFrameData.find(name) != _dictFrameData.end();
}

std::shared_ptr<MeshAnimationFrames> MeshAnimationFrameResource::Item(std::string_view name) const {
  BuildMap();
  auto it = _dictFrameData.find(name);
  return it == _dictFrameData.end() ? nullptr : it->second;
}

namespace {

using nlohmann::json;

std::shared_ptr<engine::Mesh> ReadMesh(const json& j, const MeshAnimationFrameResource::MeshResolver& resolve) {
  // The "vertices" key alone marks an inline mesh; a plain string or an object such as {"asset":
  // "name"} goes to the resolver, and without a resolver the result is null.
  if (!j.is_object() || !j.contains("vertices")) return resolve ? resolve(j) : nullptr;
  auto mesh = std::make_shared<engine::Mesh>(j.value("name", std::string()));
  std::vector<engine::Vector3> vertices;
  for (const json& v : j.at("vertices")) {
    // A wrong number of coordinates ends in null, while a coordinate that is not a number throws
    // and is caught in FromJson.
    if (!v.is_array() || v.size() != 3) return nullptr;
    vertices.emplace_back(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
  }
  mesh->SetVertices(vertices);
  std::vector<engine::Vector2> uv;
  for (const json& v : j.value("uv", json::array())) {
    if (!v.is_array() || v.size() != 2) return nullptr;
    uv.emplace_back(v[0].get<float>(), v[1].get<float>());
  }
  // The mesh would refuse other counts with only a log line.
  if (!uv.empty() && uv.size() != vertices.size()) return nullptr;
  if (!uv.empty()) mesh->SetUV(uv);
  const std::vector<int32_t> triangles = j.value("triangles", std::vector<int32_t>());
  // An empty list is accepted and leaves the mesh without triangles; a list the mesh refuses fails
  // the whole read.
  if (!triangles.empty() && !mesh->SetTriangles(std::span<const int32_t>(triangles))) return nullptr;
  return mesh;
}

// The asset name of a reference, or empty.
std::string ReferencedName(const json& j) {
  if (j.is_string()) return j.get<std::string>();
  if (j.is_object() && j.contains("asset") && j.at("asset").is_string()) return j.at("asset").get<std::string>();
  return {};
}

}  // namespace

// Absent fields get defaults: id 0, an empty name, 30 frames per second and no frames. A field of
// the wrong type makes the JSON library throw, and the catch at the end turns that into a null
// result with a message.
std::shared_ptr<MeshAnimationFrameResource> MeshAnimationFrameResource::FromJson(const json& doc,
                                                                                const MeshResolver& resolve,
                                                                                std::string& error) {
  try {
    if (!doc.is_object() || !doc.contains("_framData")) {
      error = "no _framData";
      return nullptr;
    }
    auto resource = std::make_shared<MeshAnimationFrameResource>();
    resource->_modelName = doc.value("_modelName", std::string());
    for (const json& a : doc.at("_framData")) {
      auto frames = std::make_shared<MeshAnimationFrames>();
      frames->_id = a.value("_id", 0u);
      frames->_name = a.value("_name", std::string());
      frames->SetName(frames->_name);
      frames->_framePerSecond = a.value("_framePerSecond", 30.0f);
      // PerFrameDuration and Duration divide by this rate, so zero and negative values are
      // refused; the negated comparison catches NaN too. Twelve frames at 30 per second last 0.4
      // seconds.
      if (!(frames->_framePerSecond > 0.0f)) {
        error = "animation " + frames->_name + " has no positive _framePerSecond";
        return nullptr;
      }
      for (const json& m : a.value("_frames", json::array())) {
        auto mesh = ReadMesh(m, resolve);
        if (!mesh) {
          error = "a mesh of animation " + frames->_name + " cannot be had";
          return nullptr;
        }
        frames->_frames.push_back(std::move(mesh));
      }
      resource->_framData.push_back(std::move(frames));
    }
    return resource;
  } catch (const std::exception& e) {
    error = std::string("not a mesh animation: ") + e.what();
    return nullptr;
  }
}

std::shared_ptr<MeshAnimationFrameResource> MeshAnimationFrameResource::FromData(const engine::DataAsset& data,
                                                                                std::string& error) {
  // The resolver below captures this by reference, which holds because FromJson uses the resolver
  // only during the call and does not keep it.
  const engine::SavedFields fields = data.fields();
  auto resource = FromJson(
      data.data(),
      [&fields](const json& reference) -> std::shared_ptr<engine::Mesh> {
        const std::string name = ReferencedName(reference);
        if (name.empty()) return nullptr;
        // The name is wrapped again in the object form, so a bare string and an {"asset": ...}
        // object resolve alike.
        const engine::SavedReference ref = fields.Resolve(json{{"asset", name}}, engine::Mesh::StaticClass());
        return engine::AssetCast<engine::Mesh>(ref.asset);
      },
      error);
  // FromJson leaves the resource's own asset name unset, so each caller sets it after a successful
  // read.
  if (resource) resource->SetName(data.name());
  return resource;
}

engine::AssetLoadResult MeshAnimationFrameResource::Load(std::span<const uint8_t> bytes,
                                                         const engine::AssetLoadContext& context) {
  json doc;
  // Parsing has its own catch so that broken JSON is reported differently from valid JSON of the
  // wrong shape.
  try {
    doc = json::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    return engine::AssetLoadResult::Fail(std::string("not valid JSON: ") + e.what());
  }
  std::string error;
  auto resource = FromJson(
      doc,
      [&context](const json& reference) -> std::shared_ptr<engine::Mesh> {
        const std::string name = ReferencedName(reference);
        if (name.empty()) return nullptr;
        return engine::AssetCast<engine::Mesh>(context.FindAsset(name, engine::Mesh::StaticClass()));
      },
      error);
  if (!resource) return engine::AssetLoadResult::Fail(error);
  resource->SetName(std::string(context.assetName));
  return {resource, {}};
}

// Links the type name to Load, so that entries of that type are read by it.
void MeshAnimationFrameResource::RegisterAssetType() {
  engine::AssetTypes::Register(std::string(kAssetType), StaticClass(), &MeshAnimationFrameResource::Load);
}
