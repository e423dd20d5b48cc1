// The loaders of the built-in asset types; the formats are described in docs/asset-formats.md.
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/AtlasAsset.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Font.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/audio/AudioTypes.h"
#include "engine/video/VideoTypes.h"
#include "engine/nav/NavTypes.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Weak on purpose: the bundle's cache owns the asset, so a strong reference back would form a
// cycle. Without a bundle the result is an empty pointer.
std::weak_ptr<AssetBundle> OriginOf(const AssetLoadContext& context) {
  return context.bundle != nullptr ? context.bundle->weak_from_this() : std::weak_ptr<AssetBundle>();
}

// Parses the bytes as one JSON object; on failure `error` says why.
bool ParseObject(std::span<const uint8_t> bytes, Json& out, std::string& error) {
  // Json::parse throws on malformed or empty input; the exception becomes an error text, so
  // loaders need only test the result.
  try {
    out = Json::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  if (!out.is_object()) {
    error = "not a JSON object";
    return false;
  }
  return true;
}

// Writes only as many values as the list has, so the caller's defaults fill the rest. `out` needs
// room for `maximum` floats, and a false result may leave it partly written.
bool Numbers(const Json& v, float* out, size_t minimum, size_t maximum) {
  if (!v.is_array() || v.size() < minimum || v.size() > maximum) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

// Serves both "text" and "bytes": the content is copied unchanged, zero bytes included, and empty
// input gives an empty text.
AssetLoadResult LoadText(std::span<const uint8_t> bytes, const AssetLoadContext&) {
  return {std::make_shared<TextAsset>(std::string(bytes.begin(), bytes.end())), {}};
}

AssetLoadResult LoadTexture(std::span<const uint8_t> bytes, const AssetLoadContext& context) {
  auto texture = std::make_shared<Texture2D>();
  texture->SetName(std::string(context.assetName));
  std::string error;
  // The decoder's message travels back in the result and LoadEntry logs it with the entry path.
  if (!texture->LoadImage(bytes, &error)) return AssetLoadResult::Fail(error);
  texture->Apply();
  return {texture, {}};
}

AssetLoadResult LoadShader(std::span<const uint8_t> bytes, const AssetLoadContext&) {
  Json doc;
  std::string error;
  if (!ParseObject(bytes, doc, error)) return AssetLoadResult::Fail(error);
  auto name = doc.find("name");
  if (name == doc.end() || !name->is_string() || name->get<std::string>().empty())
    return AssetLoadResult::Fail("a shader needs a \"name\"");
  // Used when the document names no queue. A value that is present must be an integer; null is
  // refused too.
  int queue = RenderQueue::Geometry;
  if (auto q = doc.find("renderQueue"); q != doc.end()) {
    if (!q->is_number_integer()) return AssetLoadResult::Fail("\"renderQueue\" is not an integer");
    queue = q->get<int>();
  }
  std::vector<std::string> properties;
  if (auto p = doc.find("properties"); p != doc.end()) {
    if (!p->is_array()) return AssetLoadResult::Fail("\"properties\" is not a list of names");
    for (const Json& e : *p) {
      if (!e.is_string()) return AssetLoadResult::Fail("\"properties\" is not a list of names");
      properties.push_back(e.get<std::string>());
    }
  }
  auto shader = std::make_shared<Shader>(name->get<std::string>(), queue, std::move(properties));
  // Registered only once the whole document has passed, so a malformed one leaves no shader
  // behind. LoadMaterial looks shaders up by this name through Shader::Find.
  Shader::Register(shader);
  return {shader, {}};
}

// Malformed fields fail the whole material, while a shader or texture that cannot be found only
// logs a warning and loading goes on.
AssetLoadResult LoadMaterial(std::span<const uint8_t> bytes, const AssetLoadContext& context) {
  Json doc;
  std::string error;
  if (!ParseObject(bytes, doc, error)) return AssetLoadResult::Fail(error);
  auto shaderName = doc.find("shader");
  if (shaderName == doc.end() || !shaderName->is_string())
    return AssetLoadResult::Fail("a material needs a \"shader\" name");
  // Asks the shader registry rather than context.FindAsset, so a shader entry in the same bundle
  // is not loaded from here.
  std::shared_ptr<Shader> shader = Shader::Find(shaderName->get<std::string>());
  if (shader == nullptr) {
    Log::Warning("Material '" + std::string(context.entryPath) + "': shader '" + shaderName->get<std::string>() +
                 "' not found; the error shader stands in");
  }
  auto material = std::make_shared<Material>(shader);
  material->SetName(std::string(context.assetName));

  // Null counts as absent here, leaving the queue the material was created with.
  if (auto q = doc.find("renderQueue"); q != doc.end() && !q->is_null()) {
    if (!q->is_number_integer()) return AssetLoadResult::Fail("\"renderQueue\" is not an integer");
    material->SetRenderQueue(q->get<int>());
  }
  if (auto k = doc.find("keywords"); k != doc.end()) {
    if (!k->is_array()) return AssetLoadResult::Fail("\"keywords\" is not a list of names");
    for (const Json& e : *k) {
      if (!e.is_string()) return AssetLoadResult::Fail("\"keywords\" is not a list of names");
      material->EnableKeyword(e.get<std::string>());
    }
  }
  // Gives null both for an absent table and for one of the wrong kind, but only the latter sets
  // `why`. That lets the blocks below skip it and leaves the failure to the check at the end. The
  // pointer refers into doc, which must stay unchanged meanwhile.
  auto table = [&](const char* key, std::string& why) -> const Json* {
    auto it = doc.find(key);
    if (it == doc.end() || it->is_null()) return nullptr;
    if (!it->is_object()) why = std::string("\"") + key + "\" is not a JSON object";
    return it->is_object() ? &*it : nullptr;
  };
  std::string why;
  if (const Json* floats = table("floats", why)) {
    for (const auto& [name, v] : floats->items()) {
      if (!v.is_number()) return AssetLoadResult::Fail("float '" + name + "' is not a number");
      material->SetFloat(name, v.get<float>());
    }
  }
  if (const Json* colors = table("colors", why)) {
    for (const auto& [name, v] : colors->items()) {
      // Alpha defaults to 1, so [1, 0.5, 0] becomes the opaque colour (1, 0.5, 0, 1).
      float f[4] = {0, 0, 0, 1};
      if (!Numbers(v, f, 3, 4)) return AssetLoadResult::Fail("colour '" + name + "' is not [r, g, b, a]");
      material->SetColor(name, Color(f[0], f[1], f[2], f[3]));
    }
  }
  if (const Json* vectors = table("vectors", why)) {
    for (const auto& [name, v] : vectors->items()) {
      // Two to four numbers are accepted and missing ones stay 0: [2, 3] becomes (2, 3, 0, 0).
      float f[4] = {0, 0, 0, 0};
      if (!Numbers(v, f, 2, 4)) return AssetLoadResult::Fail("vector '" + name + "' is not [x, y, z, w]");
      material->SetVector(name, Vector4(f[0], f[1], f[2], f[3]));
    }
  }
  if (const Json* textures = table("textures", why)) {
    for (const auto& [name, v] : textures->items()) {
      // An explicit null clears the slot without a warning, unlike a name that is not found.
      if (v.is_null()) {
        material->SetTexture(name, nullptr);
        continue;
      }
      if (!v.is_string()) return AssetLoadResult::Fail("texture '" + name + "' is not an asset name");
      // This lookup can load another entry of the same bundle, re-entering LoadEntry while this
      // material is still marked as loading. AssetCast passes a null result through.
      auto texture = AssetCast<Texture>(context.FindAsset(v.get<std::string>(), Texture::StaticClass()));
      if (texture == nullptr) {
        Log::Warning("Material '" + std::string(context.entryPath) + "': texture '" + v.get<std::string>() + "' for " +
                     name + " not found");
      }
      material->SetTexture(name, std::move(texture));
    }
  }
  // Reached only if the well-formed tables had no bad value. With several tables of the wrong
  // kind, the last one read is reported.
  if (!why.empty()) return AssetLoadResult::Fail(why);
  return {material, {}};
}

AssetLoadResult LoadTemplate(std::span<const uint8_t> bytes, const AssetLoadContext& context) {
  std::string error;
  // The quoted entry path labels the document for Parse. The flag is true here and false in
  // LoadScene, which otherwise follows the same steps.
  std::optional<ObjectDocument> doc =
      ObjectDocument::Parse(bytes, true, "template '" + std::string(context.entryPath) + "'", error);
  if (!doc) return AssetLoadResult::Fail(error);
  return {std::make_shared<ObjectTemplate>(std::move(*doc), OriginOf(context)), {}};
}

AssetLoadResult LoadScene(std::span<const uint8_t> bytes, const AssetLoadContext& context) {
  std::string error;
  std::optional<ObjectDocument> doc =
      ObjectDocument::Parse(bytes, false, "scene '" + std::string(context.entryPath) + "'", error);
  if (!doc) return AssetLoadResult::Fail(error);
  // The scene keeps a weak link to its bundle, so holding the scene does not keep the bundle
  // alive.
  return {std::make_shared<SceneAsset>(std::move(*doc), OriginOf(context)), {}};
}

AssetLoadResult LoadFont(std::span<const uint8_t> bytes, const AssetLoadContext& context) {
  // Copies the bytes because the span only views the caller's buffer, which LoadEntry frees when
  // it returns.
  return {std::make_shared<Font>(std::string(context.assetName), std::vector<uint8_t>(bytes.begin(), bytes.end())), {}};
}

// The texture name is required, but the sprite list may be absent or null, giving an atlas without
// sprites. One bad sprite fails the whole atlas.
AssetLoadResult LoadAtlas(std::span<const uint8_t> bytes, const AssetLoadContext& context) {
  Json doc;
  std::string error;
  if (!ParseObject(bytes, doc, error)) return AssetLoadResult::Fail(error);
  UIAtlas atlas;
  auto texture = doc.find("texture");
  if (texture == doc.end() || !texture->is_string()) return AssetLoadResult::Fail("an atlas needs a \"texture\" name");
  atlas.texture = texture->get<std::string>();
  auto sprites = doc.find("sprites");
  if (sprites != doc.end() && !sprites->is_null()) {
    if (!sprites->is_array()) return AssetLoadResult::Fail("\"sprites\" is not a list");
    for (size_t i = 0; i < sprites->size(); ++i) {
      const Json& s = (*sprites)[i];
      // Counted from 0, so the second element is reported as "sprite 1".
      const std::string which = "sprite " + std::to_string(i);
      if (!s.is_object()) return AssetLoadResult::Fail(which + " is not a JSON object");
      UISpriteData data;
      auto name = s.find("name");
      if (name == s.end() || !name->is_string()) return AssetLoadResult::Fail(which + " has no \"name\"");
      data.name = name->get<std::string>();
      // Pairs each JSON key with the field it fills. The pointers refer to this pass's `data`, so
      // they must be used before it is moved into the atlas.
      const std::pair<const char*, int*> ints[] = {
          {"x", &data.x},
          {"y", &data.y},
          {"width", &data.width},
          {"height", &data.height},
          {"borderLeft", &data.borderLeft},
          {"borderRight", &data.borderRight},
          {"borderTop", &data.borderTop},
          {"borderBottom", &data.borderBottom},
          {"paddingLeft", &data.paddingLeft},
          {"paddingRight", &data.paddingRight},
          {"paddingTop", &data.paddingTop},
          {"paddingBottom", &data.paddingBottom},
      };
      for (const auto& [key, out] : ints) {
        auto v = s.find(key);
        // An absent or null key leaves the field at the default from UISpriteData.
        if (v == s.end() || v->is_null()) continue;
        // The kind is tested first because get throws on a value such as a string. 3000000000 is
        // above INT32_MAX and fails instead of being narrowed; 4.0 fails as well, since the parser
        // stores it as a float.
        if (!v->is_number_integer() || v->get<int64_t>() < INT32_MIN || v->get<int64_t>() > INT32_MAX)
          return AssetLoadResult::Fail(which + " ('" + data.name + "') has a \"" + key + "\" that is not an integer");
        *out = v->get<int>();
      }
      atlas.sprites.push_back(std::move(data));
    }
  }
  // Must run before atlas is moved below, as both the lookup and the warning read atlas.texture. A
  // missing image still gives an atlas, with a null texture.
  auto image = AssetCast<Texture2D>(context.FindAsset(atlas.texture, Texture2D::StaticClass()));
  if (image == nullptr) {
    Log::Warning("Atlas '" + std::string(context.entryPath) + "': texture '" + atlas.texture + "' not found");
  }
  return {std::make_shared<AtlasAsset>(std::move(atlas), std::move(image)), {}};
}

// Parses directly instead of through ParseObject, so a list, number or string at the top level is
// accepted as well as an object.
AssetLoadResult LoadData(std::span<const uint8_t> bytes, const AssetLoadContext& context) {
  Json doc;
  try {
    doc = Json::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    return AssetLoadResult::Fail(std::string("not valid JSON: ") + e.what());
  }
  return {std::make_shared<DataAsset>(std::move(doc), OriginOf(context)), {}};
}

}  // namespace

// Reached from EnsureBuiltins on first use of the registry. The Register calls here enter
// EnsureBuiltins again and return at once because its flag is already set.
void RegisterBuiltinAssetTypes() {
  AssetTypes::Register("text", TextAsset::StaticClass(), LoadText);
  AssetTypes::Register("bytes", TextAsset::StaticClass(), LoadText);
  AssetTypes::Register("texture", Texture2D::StaticClass(), LoadTexture);
  AssetTypes::Register("shader", Shader::StaticClass(), LoadShader);
  AssetTypes::Register("material", Material::StaticClass(), LoadMaterial);
  AssetTypes::Register("template", ObjectTemplate::StaticClass(), LoadTemplate);
  // A second name for the same loader and class, so "prefab" entries load exactly as "template"
  // ones do.
  AssetTypes::Register("prefab", ObjectTemplate::StaticClass(), LoadTemplate);
  AssetTypes::Register("scene", SceneAsset::StaticClass(), LoadScene);
  AssetTypes::Register("font", Font::StaticClass(), LoadFont);
  AssetTypes::Register("atlas", AtlasAsset::StaticClass(), LoadAtlas);
  AssetTypes::Register("data", DataAsset::StaticClass(), LoadData);
  // Classes that documents may name though no built-in type makes them.
  AssetTypes::RegisterClass(Mesh::StaticClass());
  AssetTypes::RegisterClass(RenderTexture::StaticClass());
  // These run after the names above, and a repeated type name replaces the earlier loader, so the
  // order decides which one wins.
  RegisterAudioTypes();
  RegisterVideoTypes();
  RegisterNavTypes();
}

}  // namespace engine
