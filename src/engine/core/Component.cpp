/*
 * Passes name, tag, transform and messages on to the owning object, with fallbacks for a component
 * that has none. Destruction takes two steps: RequestDestroy invalidates the handle and queues the
 * component, and DestroyNow, called when the engine empties its queue, has the object remove it.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {

const std::string& Component::name() const { return gameObject_ ? gameObject_->name() : Object::name(); }

void Component::SetName(std::string name) {
  if (gameObject_) {
    gameObject_->SetName(std::move(name));
  } else {
    Object::SetName(std::move(name));
  }
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::tag() const {
  // Static because a reference to it is returned and must outlive the call.
  static const std::string kNone;
  return gameObject_ ? gameObject_->tag() : kNone;
}

bool Component::CompareTag(std::string_view tag) const { return gameObject_ && gameObject_->CompareTag(tag); }

void Component::SendMessage(std::string_view method, const MessageArg& arg, SendMessageOptions options) const {
  if (gameObject_) gameObject_->SendMessage(method, arg, options);
}

bool Component::ReceiveMessage(std::string_view, const MessageArg&) { return false; }

void Component::RequestDestroy() {
  destroyRequested_ = true;
  InvalidateHandle();
  Engine::Instance().QueueDestroy(this);
}

void Component::DestroyNow() {
  if (gameObject_ == nullptr) return;
  // A component destroyed without a prior request gets its mark and handle step here; after a
  // request they are not repeated.
  if (!destroyRequested_) {
    destroyRequested_ = true;
    InvalidateHandle();
  }
  gameObject_->RemoveComponent(this);  // fires the events, then frees this
}

}  // namespace engine
