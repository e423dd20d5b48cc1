#pragma once
// The platform bridges as scripts see them: purchases (`PaymentManager`), social sign-in and sharing
// (`SocialNetworkConnector`), device services (`PlatformUtilies`, `ChannelErrors`), notifications
// (`NotificationManager`, `OfflineNotifier`), the translation token (`TranslateApi`) and head images
// (`ImageSyncTask`, `IOUtils`). Callbacks take a Lua function of one text.
namespace engine {
class LuaRegistry;
}

// Adds BindBridgesClasses to the binding layer's client group; call before the Lua state starts.
void RegisterBridgesBindings();
void BindBridgesClasses(engine::LuaRegistry& registry);
