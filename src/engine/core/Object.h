#pragma once
// Base of every engine object: instance id, name, and a handle slot that reads as none once destroyed.
#include <cstdint>
#include <string>

namespace engine {

enum class HideFlags : uint32_t {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};

// Index into the object registry plus the generation that was live when the handle was taken.
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  friend bool operator==(const Handle&, const Handle&) = default;
};

class Object {
 public:
  Object();
  explicit Object(std::string name);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return instanceId_; }
  // A component's name is its object's name, as scripts expect.
  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }
  HideFlags hideFlags() const { return hideFlags_; }
  void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }

  Handle handle() const { return handle_; }
  // False from the moment Destroy is called on the object (or on its owner).
  bool IsAlive() const { return !destroyRequested_; }

  // Deferred to the end of the frame; handles read as none from this call on.
  static void Destroy(Object* object);
  // Runs the destruction at once (engine internals and tests; not during the object's own events).
  static void DestroyImmediate(Object* object);
  static void DontDestroyOnLoad(Object* object);

 protected:
  // Called once by Destroy; subclasses mark what they own and queue themselves.
  virtual void RequestDestroy();
  virtual void DestroyNow();
  void InvalidateHandle();

 private:
  friend class Engine;
  friend class ObjectRegistry;
  std::string name_;
  Handle handle_;
  int instanceId_ = 0;
  HideFlags hideFlags_ = HideFlags::None;

 protected:
  bool destroyRequested_ = false;
};

// Slot table behind every handle. Main thread only, like the objects themselves.
class ObjectRegistry {
 public:
  static Object* Resolve(Handle handle);
  static size_t LiveCount();

 private:
  friend class Object;
  static Handle Register(Object* object);
  static void Release(Handle handle);
};

}  // namespace engine
