/*
 * Gives each object a registry slot and a handle made of slot index and generation. Releasing the
 * slot raises its generation, so old handles resolve to null even after another object takes the
 * slot. Destruction releases the handle early, and the destructor covers objects that were never
 * destroyed explicitly.
 */
#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used: a zero handle is none
  std::vector<uint32_t> freeList;
  size_t live = 0;
  int nextInstanceId = 1;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry();  // outlives static objects destroyed at exit
  return *registry;
}

}  // namespace

Object* ObjectRegistry::Resolve(Handle handle) {
  Registry& r = TheRegistry();
  if (handle.index == 0 || handle.index >= r.slots.size()) return nullptr;
  const Slot& slot = r.slots[handle.index];
  // If slot 5 was handed out at generation 1 and then released, it is now at 2, so the handle {5,
  // 1} no longer matches.
  return slot.generation == handle.generation ? slot.object : nullptr;
}

size_t ObjectRegistry::LiveCount() { return TheRegistry().live; }

Handle ObjectRegistry::Register(Object* object) {
  Registry& r = TheRegistry();
  uint32_t index;
  if (!r.freeList.empty()) {
    index = r.freeList.back();
    r.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back(Slot{});
  }
  r.slots[index].object = object;
  ++r.live;
  return Handle{index, r.slots[index].generation};
}

void ObjectRegistry::Release(Handle handle) {
  Registry& r = TheRegistry();
  if (handle.index == 0 || handle.index >= r.slots.size()) return;
  Slot& slot = r.slots[handle.index];
  // A stale handle must not free a slot that now belongs to another object.
  if (slot.generation != handle.generation) return;
  slot.object = nullptr;
  ++slot.generation;
  // On wrap-around 0 is skipped, as it is the generation of an empty handle.
  if (slot.generation == 0) slot.generation = 1;
  r.freeList.push_back(handle.index);
  --r.live;
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name) : name_(std::move(name)) {
  handle_ = ObjectRegistry::Register(this);
  instanceId_ = TheRegistry().nextInstanceId++;
}

Object::~Object() { InvalidateHandle(); }

void Object::InvalidateHandle() {
  ObjectRegistry::Release(handle_);
  // Clearing it makes repeated calls harmless: Release ignores index 0.
  handle_ = {};
}

void Object::RequestDestroy() {
  destroyRequested_ = true;
  InvalidateHandle();
}

void Object::DestroyNow() {
  destroyRequested_ = true;
  InvalidateHandle();
}

void Object::Destroy(Object* object) {
  if (object == nullptr || object->destroyRequested_) return;
  object->RequestDestroy();
}

void Object::DestroyImmediate(Object* object) {
  // An object already marked by Destroy is let through here, so a pending destruction can still be
  // carried out.
  if (object == nullptr) return;
  object->DestroyNow();
}

}  // namespace engine
