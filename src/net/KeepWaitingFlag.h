#pragma once
// Lets an engine routine `co_await` a wait object whose keepWaiting() test advances it.
namespace Vantor::Network {

// The routine scheduler polls a wait object's `finished` member once per frame; reading this one
// runs one evaluation of the owner's keepWaiting(). The owner must not move while it is awaited.
template <class Owner>
class KeepWaitingFlag {
 public:
  explicit KeepWaitingFlag(Owner& owner) : owner_(&owner) {}
  KeepWaitingFlag(const KeepWaitingFlag&) = delete;
  KeepWaitingFlag& operator=(const KeepWaitingFlag&) = delete;

  explicit operator bool() const { return !owner_->keepWaiting(); }

 private:
  Owner* owner_;
};

}  // namespace Vantor::Network
