/*
 * Describes the sprite and batch classes to Lua, one call chain per class, and registers the
 * component classes by name. RegisterVisualsBindings binds nothing itself: it passes
 * BindVisualsClasses to the binding layer as a callback and gives the Lua facade a way to ask
 * sprites for their bounds. Most entries point straight at C++ members; lambdas step in where a
 * signature, an overload or an ownership type has to be adapted. The quoted names are what scripts
 * use, so a C++ member can be renamed without touching scripts as long as its string stays.
 */
#include "visuals/VisualsBindings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaValue.h"
#include "engine/render/Material.h"
#include "resources/ImageRes.h"
#include "resources/ImageResGroup.h"
#include "script_host/Lua.h"
#include "visuals/FakeSprite3d.h"
#include "visuals/MySprite.h"
#include "visuals/RectsGroup.h"
#include "visuals/RectsMesh.h"
#include "visuals/SequentialSprite.h"
#include "visuals/SequentialSpriteGroup.h"
#include "visuals/SpriteManager.h"

void RegisterVisualsBindings() {
  engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindVisualsClasses);
  // A batch-drawn sprite has no renderer of its own: the facade's collider fitting asks the sprite.
  Lua::SetSpriteBoundsSource([](engine::GameObject& go) -> std::optional<engine::Bounds> {
    MySprite* sprite = go.GetComponent<MySprite>();
    // No sprite gives no value rather than empty bounds, so the caller can tell the two cases
    // apart.
    if (sprite == nullptr) return std::nullopt;
    return sprite->GetBounds();
  });
}

void BindVisualsClasses(engine::LuaRegistry& r) {
  // Create is static and needs no instance. Material unwraps the shared_ptr to a plain pointer,
  // which carries no share of ownership, and has no setter, unlike active and HasNormal.
  r.BindClass<RectsGroup, engine::Behaviour>("RectsGroup")
      .Static("Create", &RectsGroup::Create)
      .Method("Destroy", &RectsGroup::Destroy)
      .Property("active", &RectsGroup::active, &RectsGroup::SetActive)
      .Property("Material", [](const RectsGroup& g) { return g.Material().get(); })
      .Property("HasNormal", &RectsGroup::HasNormal, &RectsGroup::SetHasNormal);

  // Not a component: the constructor lambda makes it with make_shared, so it lives by shared
  // ownership and not on a game object.
  r.BindClass<RectsMesh>("RectsMesh")
      .Constructor([](const std::string& materialName) { return std::make_shared<RectsMesh>(materialName); })
      .Method("Add", &RectsMesh::Add)
      .Property("Segments", &RectsMesh::Segments)
      .Method("Destroy", &RectsMesh::Destroy);

  // Each Range limits one argument of the Method just before it, so the two after SetGrids hold
  // both grid sides to 1..kMaxGridSide; a method inserted between them would take over the limits.
  // SetRes is entered twice under one name, once for a registry name and once for an image. Width,
  // Height and the pixel rates have getters only; scripts change them through the Set methods,
  // which also choose the size rule.
  r.BindClass<MySprite, engine::Behaviour>("MySprite")
      .Method("SetGrids", &MySprite::SetGrids)
      .Range(1, 1, MySprite::kMaxGridSide)
      .Range(2, 1, MySprite::kMaxGridSide)
      .Property("Segments", &MySprite::Segments)
      .Method("SetRes", [](MySprite& s, const std::string& name) { s.SetRes(name); })
      .Method("SetRes", [](MySprite& s, std::shared_ptr<ImageRes> image) { s.SetRes(std::move(image)); })
      .Method("SetPixelRateX", &MySprite::SetPixelRateX)
      .Method("SetPixelRateY", &MySprite::SetPixelRateY)
      .Method("SetWidthConstrain", &MySprite::SetWidthConstrain)
      .Method("SetHeightConstrain", &MySprite::SetHeightConstrain)
      .Method("SetSize", &MySprite::SetSize)
      .Property("Width", &MySprite::Width)
      .Property("Height", &MySprite::Height)
      .Property("PixelRateX", &MySprite::PixelRateX)
      .Property("PixelRateY", &MySprite::PixelRateY)
      .Method("FlipX", &MySprite::FlipX)
      .Method("FlipY", &MySprite::FlipY)
      .Method("SetBillboard", &MySprite::SetBillboard)
      .Method("UpdateBillboard", &MySprite::UpdateBillboard)
      .Property("BillboardCamera", &MySprite::BillboardCamera)
      .Property("Angle", &MySprite::Angle, &MySprite::SetAngle)
      .Property("QueueOffset", &MySprite::QueueOffset, &MySprite::SetQueueOffset)
      .Property("ShaderName",
                [](const MySprite& s) {
                  // An unset name reads as nil, the same value the setter accepts, so a script can
                  // store what it read and write it back later.
                  return s.ShaderName() ? engine::LuaValue(*s.ShaderName()) : engine::LuaValue();
                },
                [](MySprite& s, const engine::LuaValue& name) {
                  // nil becomes nullopt and not an empty name. The explicit optional around the
                  // string is needed because nullopt and a plain string have no common type for
                  // the ?: expression.
                  s.SetShaderName(name.isNil() ? std::nullopt : std::optional<std::string>(name.AsString()));
                })
      .Property("Color", &MySprite::Color, &MySprite::SetColor)
      // Bounds have no Lua type of their own: they come back as a table of vectors through the wrapper below.
      .Method("__GetBounds",
              [](MySprite& s) {
                // Bounds are taken once, so all five vectors describe the same moment. Their order
                // is tied to the Lua wrapper below, which counts from 1: extents stands third here
                // and is read as t[3]. Change both together.
                const engine::Bounds b = s.GetBounds();
                return std::vector<engine::Vector3>{b.center, b.size(), b.extents, b.min(), b.max()};
              })
      .Lua(engine::LuaPlace::Method, "GetBounds", "() -> table",
           "function(s) local t = s:__GetBounds() "
           "return {center = t[1], size = t[2], extents = t[3], min = t[4], max = t[5]} end")
      .Method("ChangeToMesh", &MySprite::ChangeToMesh);

  // The getter lambda returns the shared_ptr by value, so the caller gets its own share instead of
  // a reference into the slot that the setter may overwrite. Only the factory methods are bound;
  // batch and material lookups stay in C++.
  r.BindClass<SpriteManager>("SpriteManager")
      .StaticProperty("Instance", [] { return SpriteManager::Instance(); },
                      [](std::shared_ptr<SpriteManager> instance) { SpriteManager::SetInstance(std::move(instance)); })
      .Method("CreateSprite", &SpriteManager::CreateSprite)
      .Method("CreateSequentialSprite", &SpriteManager::CreateSequentialSprite)
      .Method("CreateSequentialSpriteGroup", &SpriteManager::CreateSequentialSpriteGroup);

  // Lists only what it adds to MySprite, named here as its base. IsAnimating and IsStoped have no
  // setters; playback changes through Play, Resume, Pause and Stop. finishHandler is a plain
  // field, hence the two lambdas, and assigning it replaces the previous handler.
  r.BindClass<SequentialSprite, MySprite>("SequentialSprite")
      .Method("Initiate", &SequentialSprite::Initiate)
      .Method("SetFrame", &SequentialSprite::SetFrame)
      .Method("Play", &SequentialSprite::Play)
      .Method("RandomPlay", &SequentialSprite::RandomPlay)
      .Method("Resume", &SequentialSprite::Resume)
      .Method("Pause", &SequentialSprite::Pause)
      .Method("Stop", &SequentialSprite::Stop)
      .Property("FrameDuration", &SequentialSprite::FrameDuration, &SequentialSprite::SetFrameDuration)
      .Property("PingPong", &SequentialSprite::PingPong, &SequentialSprite::SetPingPong)
      .Property("Revert", &SequentialSprite::Revert, &SequentialSprite::SetRevert)
      .Property("Loop", &SequentialSprite::Loop, &SequentialSprite::SetLoop)
      .Property("TotalCount", &SequentialSprite::TotalCount, &SequentialSprite::SetTotalCount)
      .Property("IsAnimating", &SequentialSprite::IsAnimating)
      .Property("IsStoped", &SequentialSprite::IsStoped)
      .Property("finishHandler", [](const SequentialSprite& s) { return s.finishHandler; },
                [](SequentialSprite& s, const std::function<void()>& handler) { s.finishHandler = handler; });

  // Range covers the second argument of Initiate, the list count. Zero lies within it, so Initiate
  // itself has to deal with an empty split. GroupIndex is not bound here, so a script has to
  // remember the index it passed to SetGroup.
  r.BindClass<SequentialSpriteGroup, engine::Behaviour>("SequentialSpriteGroup")
      .Property("Sprite", &SequentialSpriteGroup::Sprite, &SequentialSpriteGroup::SetSprite)
      .Method("Initiate", &SequentialSpriteGroup::Initiate)
      .Range(2, 0, ImageResGroup::kMaxGroups)
      .Method("Initiate2", &SequentialSpriteGroup::Initiate2)
      .Method("SetGroup", &SequentialSpriteGroup::SetGroup);

  r.BindClass<FakeSprite3d, engine::Behaviour>("FakeSprite3d")
      .Method("Initiate", &FakeSprite3d::Initiate)
      .Method("Clear", &FakeSprite3d::Clear)
      .Property("LowY", &FakeSprite3d::LowY, &FakeSprite3d::SetLowY)
      .Property("HighY", &FakeSprite3d::HighY, &FakeSprite3d::SetHighY);
}

// These strings are looked up by templates and scenes, so renaming one cuts off saved data that
// uses it. RectsMesh and SpriteManager are absent because they are not components.
void RegisterVisualsComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<RectsGroup>("RectsGroup");
  ComponentRegistry::Register<MySprite>("MySprite");
  ComponentRegistry::Register<SequentialSprite>("SequentialSprite");
  ComponentRegistry::Register<SequentialSpriteGroup>("SequentialSpriteGroup");
  ComponentRegistry::Register<FakeSprite3d>("FakeSprite3d");
}
