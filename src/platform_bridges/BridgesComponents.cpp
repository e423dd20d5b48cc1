/*
 * Ties component type names to the C++ classes that implement them, through one registration call
 * for each type.
 */
#include "platform_bridges/BridgesComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "platform_bridges/ImageDownloader.h"
#include "platform_bridges/ImageSelectProxy.h"
#include "platform_bridges/OfflineNotifier.h"
#include "platform_bridges/PaymentManager.h"
#include "platform_bridges/PlatformUtilies.h"
#include "platform_bridges/SocialNetworkConnector.h"

void RegisterBridgesComponents() {
  using engine::ComponentRegistry;
  // The quoted name is the lookup key that object templates and scenes carry in their data.
  // Renaming the C++ class alone is harmless to that data, while changing the string leaves
  // existing templates and scenes naming an unregistered type.
  ComponentRegistry::Register<PaymentManager>("PaymentManager");
  ComponentRegistry::Register<SocialNetworkConnector>("SocialNetworkConnector");
  ComponentRegistry::Register<OfflineNotifier>("OfflineNotifier");
  ComponentRegistry::Register<ImageDownloader>("ImageDownloader");
  ComponentRegistry::Register<ImageSelectProxy>("ImageSelectProxy");
  ComponentRegistry::Register<GameReplayBehavior>("GameReplayBehavior");
  ComponentRegistry::Register<GamePhotoBehavior>("GamePhotoBehavior");
  ComponentRegistry::Register<GameWeChatBehavior>("GameWeChatBehavior");
}
