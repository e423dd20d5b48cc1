#include "startup/Initial.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/assets/SavedFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/io/Application.h"
#include "engine/log/Log.h"
#include "engine/web/WebRequest.h"
#include "foundation/Logger.h"
#include "resources/BundleManager.h"
#include "resources/FullManifest.h"
#include "resources/ResManager.h"
#include "script_host/Lua.h"
#include "startup/LocalizationManager.h"
#include "startup/MessageBox.h"
#include "startup/SimpleBehavior.h"
#include "startup/UICommon.h"

using Vantor::AssetsRes::FullManifest;

void Initial::Register() {
  if (!engine::ComponentRegistry::Has("Initial")) engine::ComponentRegistry::Register<Initial>("Initial");
}

void Initial::Start() {
  const std::string folder = engine::Application::persistentDataPath();
  std::error_code ec;
  if (std::filesystem::exists(folder + kRebuildMarker, ec)) {
    const std::string manifest = folder + kLocalManifest;
    if (std::filesystem::remove(manifest, ec)) Logger::Log("Deleted the local manifest to rebuild it: " + manifest);
    if (ec) Logger::LogError("Cannot delete " + manifest + ": " + ec.message());
  }
  StartCoroutine(LoadInpackManifest());
}

engine::Routine Initial::LoadInpackManifest() {
  const std::string url = "jar:file://" + engine::Application::dataPath() + "!/assets/manifest_in";
  auto request = std::make_shared<engine::WebRequest>(engine::WebRequest::Get(url));
  // The entry is a manifest text: it gets the cap on manifest texts, not the one on package entries.
  request->SetMaxBytes(FullManifest::kMaxTextSize);
  request->Send();
  while (!request->isDone()) co_await engine::NextFrame{};
  if (request->result() != engine::WebRequestResult::Success) {
    engine::Log::Info("Fail load file:" + request->error());
    // A failure without a text still stops here: there is no manifest to go on with.
    engine::Log::Error(request->error().empty() ? "Cannot read " + url : request->error());
    ShowStartFailure();
    co_return;
  }

  std::shared_ptr<FullManifest> inpack;
  {
    const std::string text = request->TakeText();
    request.reset();
    inpack = FullManifest::ReadFromString(text);
  }
  if (inpack == nullptr) {
    engine::Log::Info("Fail load file:" + url + " is no readable manifest");
    engine::Log::Error("The in-package manifest cannot be read: " + url);
    ShowStartFailure();
    co_return;
  }
  ResManager::SetInpackManifest(inpack);
  // Held here: the loader keeps only a plain pointer to its fetcher while the routine runs.
  std::shared_ptr<FullManifest> localManifest = ResManager::GetLocalManifest();
  co_await BundleManager::Instance().Initiate(this, localManifest.get());
  // Records the package's manifest dropped on a dependency cycle cannot be copied out of it: when the
  // default bundles are still not all there, the start cannot go on.
  if (!inpack->DroppedOnCycles().empty() &&
      !BundleManager::GetRelatedBundles(localManifest.get(), BundleManager::GetDefaultBundles())) {
    engine::Log::Error("The in-package manifest's bundle records form a dependency cycle: the start cannot go on");
    ShowStartFailure();
    co_return;
  }
  LoadLoginScene();
}

void Initial::ShowStartFailure() {
  UICommon::ShowMessageBox(LocalizationManager::GetString("ManifestFail"), LocalizationManager::GetString("ok"),
                           [](MessageBox*) { Lua::QuitGame(); });
}

namespace {

// The scene load goes on after the switch (the scene's bundle is unloaded, unused assets are released),
// so it runs on an object of its own that survives the load, and that object goes when the load has ended.
engine::Routine LoadThenLeave(engine::Behaviour* host, std::string scene) {
  engine::RoutineHandle load = BundleManager::Instance().LoadScene(host, std::move(scene), {});
  co_await load;
  engine::Object::Destroy(host->gameObject());
}

}  // namespace

void Initial::LoadLoginScene() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      if (BundleManager::Instance().LoadBundle(sceneName) != nullptr) {
        engine::GameObject* loader = engine::GameObject::Create("SceneLoader");
        engine::Object::DontDestroyOnLoad(loader);
        auto* host = loader->AddComponent<SimpleBehavior>();
        host->StartCoroutine(LoadThenLeave(host, sceneName));
      }
      return;
    } catch (const std::exception& e) {
      Logger::LogException(e);
    }
  }
}

void Initial::ReadSavedFields(const engine::SavedFields& fields) {
  sceneName = fields.GetString("sceneName", sceneName);
}
