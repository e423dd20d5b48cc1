#pragma once
// The Lua server: owns the main state ("main"), binds the classes and opens the layer's libraries in a
// main-thread routine, and drives the per-frame work (release of queued references, script timers) from a
// persistent scene object "LuaSvrProxy". Client hosts derive from it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/lua/LuaState.h"
#include "engine/routine/Routine.h"

namespace engine {

class LuaSvr;

// The behaviour on "LuaSvrProxy" that hosts the start routine and ticks its server once per frame.
class LuaSvrProxy final : public Behaviour {
 public:
  LuaSvr* server = nullptr;
  void Update() override;
};

class LuaSvr {
 public:
  enum Flags : uint32_t {
    kNone = 0,
    kExtensionLibraries = 1,  // also the socket module ("socket.core")
  };
  using Progress = std::function<void(int percent)>;
  using Complete = std::function<void()>;

  static constexpr const char* kMainStateName = "main";
  static constexpr const char* kProxyName = "LuaSvrProxy";

  // Creates the main state.
  LuaSvr();
  virtual ~LuaSvr();
  LuaSvr(const LuaSvr&) = delete;
  LuaSvr& operator=(const LuaSvr&) = delete;

  // The main state, or null when there is none (after DisposeMainState).
  LuaState* mainState() const { return main_.get(); }
  // Creates the main state when there is none; answers it.
  LuaState* CreateMainState();
  // Disposes the main state; its references become inert. A state disposed inside a call into Lua closes
  // when that call returns.
  void DisposeMainState();

  // Registers the bound classes (engine, toolkit and client groups) in a routine on the proxy, then opens the
  // layer's libraries and calls complete. Without a progress callback everything runs inside this call; with
  // one, the routine reports each group and waits a frame. A second start of the same state is refused.
  void Start(Progress progress, Complete complete, uint32_t flags);
  bool starting() const { return starting_; }
  // True once the main state's classes are bound.
  bool started() const;

  // The per-frame work, called by the proxy.
  void Update();

  GameObject* proxyObject() const;

 private:
  Routine StartRoutine(Progress progress, Complete complete, uint32_t flags, uint64_t generation);
  LuaSvrProxy* EnsureProxy();

  std::unique_ptr<LuaState> main_;
  std::vector<std::unique_ptr<LuaState>> retired_;  // disposed inside a call, waiting to close
  Ref<LuaSvrProxy> proxy_;
  bool starting_ = false;
};

}  // namespace engine
