#pragma once
// The game-server connection's classes as scripts see them: `NetworkProcessor` (its four script operations),
// `RTCMessage` with its text view, and the HTTP request classes `MyHttpWebResponse` and `HttpWebRequest`.
// `StringBytes` parameters take a Lua string (the binding layer's byte holder conversion).
namespace engine {
class LuaRegistry;
}

// Adds BindNetClasses to the binding layer's client group; call before the Lua state starts.
void RegisterNetBindings();
void BindNetClasses(engine::LuaRegistry& registry);
