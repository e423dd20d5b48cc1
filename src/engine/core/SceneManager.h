#pragma once
// Scenes: scene assets found by name (ASCII letter case ignored) in the loaded bundles. A single-scene load
// destroys every object not marked to survive loads, then brings the new scene's objects to life and tells
// the scene-loaded listeners. Loads run one at a time, in the order they were asked for.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AsyncOperation.h"

namespace engine {

class GameObject;

struct Scene {
  std::string name;  // the scene entry's file name without extension
  std::string path;  // the entry path in its bundle
  int handle = 0;    // a new number for every load

  bool IsValid() const { return handle != 0; }
  // The roots of the loaded scene: every live root not marked to survive loads.
  std::vector<GameObject*> GetRootGameObjects() const;
};

class SceneManager {
 public:
  static const Scene& GetActiveScene();

  // Loads now, or, when called inside a frame, at the start of the next frame (objects may be in the
  // middle of their events). False, with a log line, when no loaded bundle has the scene.
  static bool LoadScene(std::string_view name);
  // Completes over frames: progress 0.9 in the next frame, the switch in the frame after. A scene that
  // cannot be found or read gives an operation that is finished and failed, and later loads still run.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  // True while a load is queued or under way.
  static bool isLoading();

  using SceneLoaded = std::function<void(const Scene& scene)>;
  // Called after each load, once the new objects received their creation and enable events.
  static uint64_t AddSceneLoaded(SceneLoaded listener);
  static void RemoveSceneLoaded(uint64_t id);
};

}  // namespace engine
