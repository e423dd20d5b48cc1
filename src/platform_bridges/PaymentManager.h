#pragma once
// The store service's component, on the persistent object "paymentmanager" that receives the store's answers;
// a restart of the client destroys that object.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class PaymentManager : public engine::Behaviour {
 public:
  static constexpr const char* kObjectName = "paymentmanager";

  PaymentManager() = default;
  ~PaymentManager() override = default;

  // Destroys the payment object and forgets the instance; the store channel stays. Nothing without one.
  static void DestroyAll();

  // The component remembers itself as the instance when it wakes.
  void Awake() override;

 private:
  static inline engine::Ref<PaymentManager> instance;
};
