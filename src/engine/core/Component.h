#pragma once
// A part of a scene object; the object owns it and it lives no longer than the object.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Message.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class SavedFields;
class Transform;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return gameObject_; }
  const std::string& name() const override;
  void SetName(std::string name) override;
  Transform* transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;

  void SendMessage(std::string_view method, const MessageArg& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

  // Answers a named message; true when this component has a method of that name.
  virtual bool ReceiveMessage(std::string_view method, const MessageArg& arg);

  // Template and scene loading: reads the fields saved for this component, before any engine event.
  virtual void ReadSavedFields(const SavedFields& /*fields*/) {}
  // Runs once every object and field of the template or scene is in place, before the creation events.
  virtual void OnAfterLoad() {}

 protected:
  void RequestDestroy() override;
  void DestroyNow() override;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
};

}  // namespace engine
