#include "platform_bridges/PlatformUtilies.h"

#include "engine/core/GameObject.h"

void PlatformUtilies::StopBroadcast() {
  replayCallback = nullptr;
  if (engine::GameObject* receiver = engine::GameObject::Find(kReplayObject)) engine::Object::Destroy(receiver);
}
