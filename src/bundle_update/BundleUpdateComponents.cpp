/*
 * Joins the bundle update to the resource manager. Registration hands the manager
 * StartBundleUpdate as a callback; when called, it finds the scheduler, update component and
 * screen on scene objects and starts the download. The image list returns through a completion
 * that starts OnInitiated as a coroutine on the same manager.
 */
#include "bundle_update/BundleUpdateComponents.h"

#include <utility>

#include "bundle_update/DownloadBehaviour.h"
#include "bundle_update/DownloadOpenningBundles.h"
#include "bundle_update/MyDownloadingUI.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/Logger.h"
#include "resources/ResManager.h"

void RegisterBundleUpdateComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<DownloadBehaviour>("DownloadBehaviour");
  ComponentRegistry::Register<DownloadOpenningBundles>("DownloadOpenningBundles");
  ComponentRegistry::Register<MyDownloadingUI>("MyDownloadingUI");
  ResManager::SetUpdateStarter(&StartBundleUpdate);
}

void StartBundleUpdate(ResManager& resManager) {
  engine::GameObject* main = resManager.gameObject();
  DownloadBehaviour* downloader = resManager.GetDownloader();
  if (downloader == nullptr) downloader = main->GetComponent<DownloadBehaviour>();
  if (downloader != nullptr) {
    downloader->Clear();
  } else {
    // Logged only: the update below is still set up and started.
    Logger::LogError("No download scheduler on " + main->name() + ": bundles cannot be downloaded");
  }
  DownloadOpenningBundles* update = main->GetComponent<DownloadOpenningBundles>();
  // A later start finds the component added here and reuses it.
  if (update == nullptr) update = main->AddComponent<DownloadOpenningBundles>();
  engine::GameObject* openning = engine::GameObject::Find("Openning");
  MyDownloadingUI* screen = openning != nullptr ? openning->GetComponent<MyDownloadingUI>() : nullptr;
  if (screen != nullptr) {
    // Attached before Download, so the screen knows the update by the time it starts.
    screen->Attach(update);
  } else {
    Logger::LogWarning("No opening screen on \"Openning\" to show the bundle update");
  }
  // The completion may run after the manager is gone, so it holds a Ref; get() then gives null and
  // the images are dropped.
  const engine::Ref<ResManager> owner(&resManager);
  update->Download([owner](std::optional<std::vector<TexInfo>> images) {
    if (ResManager* r = owner.get()) r->StartCoroutine(r->OnInitiated(std::move(images)));
  });
}
