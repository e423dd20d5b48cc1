#include "net/NetworkStarter.h"

#include <gtest/gtest.h>

#include "NetworkProcessorFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/log/LogCapture.h"
#include "startup/BaseDefine.h"

namespace {

class NetworkStarterTest : public nptest::NetworkProcessorTest {};

// The resource manager's start-up makes "Network" and the starter gives it a processor pointed at the game server
// of the directory answer, without connecting yet.
TEST_F(NetworkStarterTest, TheNetworkObjectGetsAProcessorForTheGameServer) {
  BaseDefine::SERVER_GAME_URL() = "127.0.0.1:4321";
  InstallNetworkStarter();
  engine::LogCapture log;
  // A fresh state whose start-up reads the network module again.
  Host_().DestroyLuaState();
  Host_().LoadLuaBundle("lua_net");
  ResManager* manager = StartResManager({fetcher_.GetAbByBundle("lua_net")});
  engine::GameObject* network = engine::GameObject::Find("Network");
  ASSERT_NE(network, nullptr);
  EXPECT_EQ(network->transform()->parent()->gameObject(), manager->GetDontDestroyRoot());
  auto* processor = network->GetComponent<NetworkProcessor>();
  ASSERT_NE(processor, nullptr);
  EXPECT_EQ(processor->ServerURL(), "127.0.0.1:4321");
  EXPECT_EQ(processor->lua, "Network/NetworkManager");
  EXPECT_EQ(processor->CurrentClient(), nullptr);
  EXPECT_TRUE(Run("return Net ~= nil").AsBool());  // the module woke with the component
  EXPECT_FALSE(log.Contains("No network processor"));
  EXPECT_TRUE(engine::ComponentRegistry::Has("NetworkProcessor"));
  BaseDefine::SERVER_GAME_URL().clear();
}

}  // namespace
