#pragma once
// The batched meshes and world sprites as scripts see them: `RectsGroup`, `RectsMesh`, `MySprite`,
// `SpriteManager`, `SequentialSprite`, `SequentialSpriteGroup` and `FakeSprite3d`. Images are passed by
// registry name; `ShaderName` takes nil for the default shader of the image.
namespace engine {
class LuaRegistry;
}

// Adds BindVisualsClasses to the binding layer's client group; call before the Lua state starts.
void RegisterVisualsBindings();
void BindVisualsClasses(engine::LuaRegistry& registry);
// Registers the sprite components by type name ("MySprite", "SequentialSprite", "SequentialSpriteGroup",
// "FakeSprite3d", "RectsGroup") for templates and scenes.
void RegisterVisualsComponents();
