#include "platform_bridges/SocialNetworkConnector.h"

#include "engine/core/GameObject.h"

void SocialNetworkConnector::DestoryAll() {
  // The receivers are found by the names the Java layer addresses them by.
  for (const char* name : {kGooglePlusObject, kVKObject}) {
    if (engine::GameObject* receiver = engine::GameObject::Find(name)) engine::Object::Destroy(receiver);
  }
}
