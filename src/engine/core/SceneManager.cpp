/*
 * Looks a scene up in the loaded bundles and either switches to it at once or queues it for a hook
 * that runs at the start of each frame. Both routes read the asset at the time of the request and
 * end in Activate, so just the switch is delayed. The queue, the active scene and the listeners
 * share one state object, and requests call EnsureHooked before touching the queue.
 */
#include "engine/core/SceneManager.h"

#include <deque>

#include "engine/assets/AsciiFold.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/SceneAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

struct PendingLoad {
  std::shared_ptr<SceneAsset> scene;
  std::string name;
  std::string path;
  std::shared_ptr<AsyncOperation> op;
  bool immediate = false;  // LoadScene from inside a frame: no progress step
  bool prepared = false;
};

struct SceneState {
  Scene active;
  int nextHandle = 1;
  std::deque<PendingLoad> pending;
  std::vector<std::pair<uint64_t, SceneManager::SceneLoaded>> listeners;
  uint64_t nextListener = 1;
  // Expires once the hook lambda, which holds the last strong reference, is destroyed;
  // EnsureHooked takes that as the sign to start over.
  std::weak_ptr<int> hookToken;
};

SceneState& State() {
  static auto* state = new SceneState();
  return *state;
}

// "levels/Main.v2.scene" gives "Main.v2"; a leading dot is kept, so ".scene" stays ".scene".
std::string_view ShortName(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = file.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
}

// Finds and reads the scene; on failure `error` says why.
bool FindScene(std::string_view name, PendingLoad& load, std::string& error) {
  for (const auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) {
    const BundleEntry* entry = bundle->FindScene(name);
    if (entry == nullptr) continue;
    load.path = entry->path;
    load.name = std::string(ShortName(entry->path));
    load.scene = bundle->LoadAsset<SceneAsset>(load.path);
    // A failed read ends the search, even if a later bundle holds the same name.
    if (load.scene == nullptr) {
      error = "Scene '" + std::string(name) + "' in bundle '" + bundle->name() + "' could not be read";
      return false;
    }
    return true;
  }
  error = "Scene '" + std::string(name) + "' couldn't be loaded: no loaded bundle holds it";
  return false;
}

// Old objects go first, and the active scene is set before instantiation so that new objects
// already see it. The operation finishes before the listeners run.
void Activate(PendingLoad& load) {
  SceneState& s = State();
  Engine::Instance().DestroyAllExceptSurvivors();
  s.active = Scene{load.name, load.path, ++s.nextHandle};
  load.scene->Instantiate();
  load.op->Finish();
  // Copied because a listener may start another load, which would overwrite s.active during the
  // loop.
  const Scene scene = s.active;
  auto listeners = s.listeners;  // a listener may add or remove listeners
  for (const auto& [id, listener] : listeners)
    if (listener) listener(scene);
}

// One step of the queue, at the start of a frame.
void Step() {
  SceneState& s = State();
  if (s.pending.empty()) return;
  PendingLoad& front = s.pending.front();
  // An asynchronous load takes two steps and holds up those behind it: of two queued together, the
  // first switches in step 2 and the second in step 4.
  if (!front.immediate && !front.prepared) {
    front.prepared = true;
    front.op->SetProgress(0.9f);
    return;
  }
  // Moved out first, since pop_front destroys the element that front refers to.
  PendingLoad load = std::move(front);
  s.pending.pop_front();
  Activate(load);
}

void EnsureHooked() {
  SceneState& s = State();
  if (!s.hookToken.expired()) return;
  // Loads queued before an engine reset belong to a world that is gone.
  for (PendingLoad& load : s.pending) load.op->Fail("the engine was reset before the scene loaded");
  s.pending.clear();
  auto token = std::make_shared<int>(0);
  s.hookToken = token;
  Engine::Instance().AddHook(FramePhase::Begin, [token] { Step(); });
}

}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> roots;
  for (GameObject* go : Engine::Instance().roots()) {
    if (go->IsAlive() && !go->survivesSceneLoad()) roots.push_back(go);
  }
  return roots;
}

const Scene& SceneManager::GetActiveScene() { return State().active; }

bool SceneManager::LoadScene(std::string_view name) {
  EnsureHooked();
  PendingLoad load;
  load.op = std::make_shared<AsyncOperation>();
  std::string error;
  if (!FindScene(name, load, error)) {
    Log::Error(error);
    return false;
  }
  // Switching directly needs an empty queue too, or this load would overtake earlier ones.
  if (!Engine::Instance().inFrame() && State().pending.empty()) {
    Activate(load);
    return true;
  }
  load.immediate = true;
  State().pending.push_back(std::move(load));
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  EnsureHooked();
  PendingLoad load;
  load.op = std::make_shared<AsyncOperation>();
  std::string error;
  if (!FindScene(name, load, error)) {
    Log::Error(error);
    load.op->Fail(error);
    return load.op;
  }
  // Taken before the move below empties load.op.
  std::shared_ptr<AsyncOperation> op = load.op;
  State().pending.push_back(std::move(load));
  return op;
}

bool SceneManager::isLoading() { return !State().pending.empty(); }

uint64_t SceneManager::AddSceneLoaded(SceneLoaded listener) {
  SceneState& s = State();
  const uint64_t id = s.nextListener++;
  s.listeners.emplace_back(id, std::move(listener));
  return id;
}

void SceneManager::RemoveSceneLoaded(uint64_t id) {
  std::erase_if(State().listeners, [id](const auto& l) { return l.first == id; });
}

}  // namespace engine
