/*
 * Exposes the resource manager and two image types to Lua scripts. Registration only queues a
 * function with the client binding set; the classes are bound when that function is called with a
 * registry. Most entries forward to ResManager, with small lambdas where a script needs a raw
 * pointer instead of a shared one, or a class name turned into an asset class.
 */
#include "resources/ResourcesBindings.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetTypes.h"
#include "engine/assets/Font.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "resources/ImageRes.h"
#include "resources/ImageResGroup.h"
#include "resources/ResManager.h"

namespace {

// Asset classes by the names scripts use; "GameObject" asks for an object template.
const engine::AssetClass& AssetClassNamed(std::string_view name) {
  // Tested before the lookup, so "GameObject" never reaches AssetTypes, while a name such as
  // "Texture2D" goes on to FindClass.
  if (name == "GameObject") return engine::ObjectTemplate::StaticClass();
  const engine::AssetClass* type = engine::AssetTypes::FindClass(name);
  // An unknown name throws, so a misspelt type does not look like a missing asset, and the
  // returned reference is never made from null.
  if (type == nullptr) throw std::invalid_argument("no asset class '" + std::string(name) + "'");
  return *type;
}

}  // namespace

void RegisterResourcesBindings() { engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindResourcesClasses); }

void BindResourcesClasses(engine::LuaRegistry& r) {
  // Instance is null before the component wakes and after it is destroyed, so scripts must check
  // it before calling the methods; GetShader is static and needs no instance.
  r.BindClass<ResManager, engine::Behaviour>("ResManager")
      .StaticProperty("Instance", [] { return ResManager::Instance(); })
      .Method("ClearAllCachedAsset", &ResManager::ClearAllCachedAsset)
      .Method("HasBundle", &ResManager::HasBundle)
      .Method("GetTexture", [](ResManager& m, std::string_view name) { return m.GetTexture(name).get(); })
      .Method("GetAsset", [](ResManager& m, std::string_view name) -> engine::Object* {
        // With no type given, the request is made with the class of engine::Asset itself.
        return m.GetAsset(name, engine::Asset::StaticClass()).get();
      })
      .Method("GetAsset", [](ResManager& m, std::string_view name, std::string_view type) -> engine::Object* {
        return m.GetAsset(name, AssetClassNamed(type)).get();
      })
      .Method("LoadScene", [](ResManager& m, const std::string& scene) { m.LoadScene(scene); })
      .Method("LoadScene", [](ResManager& m, const std::string& scene, const std::function<void()>& completion) {
        m.LoadScene(scene, completion);
      })
      .Method("AddDontDestroyGo", &ResManager::AddDontDestroyGo)
      .Method("DestroyDontDestroyGo", &ResManager::DestroyDontDestroyGo)
      .Method("HasImage", &ResManager::HasImage)
      .Static("GetShader", [](std::string_view name) { return ResManager::GetShader(name).get(); })
      .Property("PreferredFont", [](ResManager& m) { return m.PreferredFont().get(); },
                [](ResManager& m, engine::Font* font) {
                  // Locking the font's own weak pointer joins its existing owners; a second
                  // shared_ptr built from the raw pointer would delete it twice. A null font
                  // clears the setting, so the next PreferredFont read falls back to "Arial.ttf".
                  m.SetPreferredFont(font != nullptr
                                         ? std::static_pointer_cast<engine::Font>(font->weak_from_this().lock())
                                         : nullptr);
                });

  // An image of the registry, as sprites take it (MySprite.SetRes); scripts hand it on and read nothing of it.
  r.BindClass<ImageRes>("ImageRes");

  // Range limits the second constructor argument, the integer, to 0 through kMaxGroups.
  r.BindClass<ImageResGroup>("ImageResGroup")
      .Constructor<std::vector<std::string>, int32_t>()
      .Range(2, 0, ImageResGroup::kMaxGroups)
      .Property("Groups", &ImageResGroup::Groups)
      .Property("Frames", &ImageResGroup::Frames);
}
