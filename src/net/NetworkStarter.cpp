/*
 * Registers the component by name and installs a callback that attaches it to the object it is
 * handed.
 */
#include "net/NetworkStarter.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "net/NetworkProcessor.h"
#include "resources/ResManager.h"
#include "startup/BaseDefine.h"

void InstallNetworkStarter() {
  // Templates and scripts name the component too.
  engine::ComponentRegistry::Register<NetworkProcessor>("NetworkProcessor");
  ResManager::SetNetworkStarter([](engine::GameObject* network) {
    if (network == nullptr) return;
    NetworkProcessor* processor = network->AddComponent<NetworkProcessor>();
    // The address is read when the callback runs, not at installation; no connection opens here.
    processor->SetServerURL(BaseDefine::SERVER_GAME_URL());
  });
}
