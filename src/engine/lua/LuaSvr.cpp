/*
 * Keeps one main Lua state for the host, binds the native classes into it step by step in a
 * coroutine, and ticks it each frame through a behaviour on a persistent object. Start hands
 * StartRoutine to that proxy, and the state's generation number ties the routine to the state it
 * began with. A disposed state that cannot close yet moves to retired_, where Update keeps polling
 * it until it has closed.
 */
#include "engine/lua/LuaSvr.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/lua/EngineBindings.h"
#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaLibs.h"
#include "engine/lua/LuaRegistry.h"
#include "engine/lua/LuaTimers.h"

namespace engine {

void LuaSvrProxy::Update() {
  if (server != nullptr) server->Update();
}

LuaSvr::LuaSvr() {
  CreateMainState();
  if (LuaState::CheckThread()) EnsureProxy();
}

LuaSvr::~LuaSvr() {
  if (LuaSvrProxy* proxy = proxy_.get()) {
    // Cut the link first, so an Update that still reaches the proxy finds no server and does
    // nothing.
    proxy->server = nullptr;
    Object::Destroy(proxy->gameObject());
  }
  main_.reset();
  retired_.clear();
}

LuaState* LuaSvr::CreateMainState() {
  if (!LuaState::CheckThread()) return nullptr;
  if (main_ == nullptr) main_ = std::make_unique<LuaState>(kMainStateName);
  return main_.get();
}

void LuaSvr::DisposeMainState() {
  if (main_ == nullptr || !LuaState::CheckThread()) return;
  main_->Dispose();
  // disposed() turns true only at the real close. During a call into Lua that is still ahead, so
  // the object is parked in retired_ instead of being destroyed under its running call.
  if (!main_->disposed()) retired_.push_back(std::move(main_));
  main_.reset();
  starting_ = false;
}

bool LuaSvr::started() const { return main_ != nullptr && main_->registry().installed(); }

GameObject* LuaSvr::proxyObject() const {
  LuaSvrProxy* proxy = proxy_.get();
  return proxy != nullptr ? proxy->gameObject() : nullptr;
}

LuaSvrProxy* LuaSvr::EnsureProxy() {
  if (LuaSvrProxy* proxy = proxy_.get()) return proxy;
  GameObject* go = GameObject::Create(kProxyName);
  Object::DontDestroyOnLoad(go);
  auto* proxy = go->AddComponent<LuaSvrProxy>();
  proxy->server = this;
  proxy_ = proxy;
  return proxy;
}

void LuaSvr::Start(Progress progress, Complete complete, uint32_t flags) {
  if (!LuaState::CheckThread()) return;
  CreateMainState();
  if (main_ == nullptr || !main_->alive()) return;
  if (starting_ && proxy_.get() == nullptr) starting_ = false;  // its routine ended with the proxy
  if (starting_ || started()) {
    Log::Warning("LuaSvr: the main state is started already");
    return;
  }
  main_->ResetRegistry();  // what an interrupted start registered
  starting_ = true;
  const RoutineHandle h =
      EnsureProxy()->StartCoroutine(StartRoutine(std::move(progress), std::move(complete), flags, main_->generation()));
  if (!h.valid()) starting_ = false;
}

Routine LuaSvr::StartRoutine(Progress progress, Complete complete, uint32_t flags, uint64_t generation) {
  struct Step {
    LuaBindingSet set;
    LuaBindings::Binder binder;
  };
  std::vector<Step> steps{{LuaBindingSet::Engine, &EngineBindings::Register}};
  for (LuaBindingSet set : {LuaBindingSet::Engine, LuaBindingSet::Toolkit, LuaBindingSet::Client})
    for (LuaBindings::Binder b : LuaBindings::Get(set)) steps.push_back({set, b});

  // Looked up afresh after each wait: a frame later main_ may be gone, or be a new state with
  // another generation, and this routine must not bind into that one.
  auto current = [this, generation]() -> LuaState* {
    return main_ != nullptr && main_->generation() == generation && main_->alive() ? main_.get() : nullptr;
  };
  // The extra unit stands for Install, so the loop never reports 100: with 4 steps it gives 20,
  // 40, 60 and 80, and 100 follows once the classes are installed.
  const size_t total = steps.size() + 1;
  for (size_t i = 0; i < steps.size(); ++i) {
    LuaState* state = current();
    if (state == nullptr) co_return;  // disposed meanwhile; a new state starts anew
    state->registry().SetCurrentSet(steps[i].set);
    steps[i].binder(state->registry());
    if (progress) {
      progress(static_cast<int>((i + 1) * 100 / total));
      co_await NextFrame{};
    }
  }
  LuaState* state = current();
  if (state == nullptr) co_return;
  state->registry().Install(*state);
  if (flags & kExtensionLibraries) LuaLibs::OpenSocket(state->L());
  // Cleared before the callbacks, so both already see starting() as false.
  starting_ = false;
  if (progress) progress(100);
  if (complete) complete();
}

void LuaSvr::Update() {
  if (main_ != nullptr) {
    main_->ReleasePending();
    if (main_->alive()) main_->timers().Advance(Time::unscaledDeltaTime());
  }
  for (auto& s : retired_) s->ReleasePending();
  std::erase_if(retired_, [](const std::unique_ptr<LuaState>& s) { return s->disposed(); });
}

}  // namespace engine
