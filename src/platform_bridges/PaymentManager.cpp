#include "platform_bridges/PaymentManager.h"

#include "engine/core/GameObject.h"

void PaymentManager::DestroyAll() {
  if (PaymentManager* manager = instance.get()) engine::Object::Destroy(manager->gameObject());
  instance.Reset();
}

void PaymentManager::Awake() { instance = this; }
