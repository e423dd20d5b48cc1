#pragma once
// The bundle update of every start: decodes the remote manifest, decides per bundle between cached,
// package copy, patch and whole download, queues the work (asking first when it is large), registers
// finished bundles with the local manifest and the resource manager, and reports its phases.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bundle_update/DownloadInfo.h"
#include "bundle_update/MyManifest.h"
#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"
#include "net/MulticastEvent.h"
#include "resources/FullManifest.h"
#include "resources/TexInfo.h"

class AB;
class DownloadBehaviour;

class DownloadOpenningBundles : public engine::Behaviour {
 public:
  static constexpr std::string_view LocalePrefix = "lualocale_";
  static constexpr uint32_t requiredMaxPriority = 9;
  static constexpr uint32_t optionalPriority = 100;

  enum class Phase : uint8_t { Unknown = 0, ManifestSuccess = 1, ManifestFail = 2, DownloadSuccess = 3, Exception = 4 };

  static bool IsRequired(uint32_t priority) { return priority < 10; }
  static bool IsOptional(uint32_t priority) { return priority >= 100; }

  // The image list of the manifest that the update ends with (none without an image line).
  using FinishedCallback = std::function<void(std::optional<std::vector<TexInfo>> images)>;

  // OnPhase(phase, message or none); OnDownloading(done, required, bundle).
  MulticastEvent<Phase, std::optional<std::string>> PhaseStep;
  MulticastEvent<int32_t, int32_t, std::string> Downloading;

  int32_t requiredCount = 0;
  int32_t requiredDone = 0;
  int32_t totalCount = 0;
  int32_t totalDone = 0;
  float startTime = 0.0f;  // real time since start-up when the download began
  FinishedCallback onFinished;
  std::shared_ptr<MyManifest> remoteManifest;  // none until decoded
  std::shared_ptr<Vantor::AssetsRes::FullManifest> localManifest;
  std::shared_ptr<Vantor::AssetsRes::FullManifest> downloadedManifest;  // "manifest2" once accepted
  std::vector<std::string> pendingBundles;                              // finished before "manifest2" was accepted

  DownloadOpenningBundles() = default;
  ~DownloadOpenningBundles() override = default;

  // Stores the callback and starts a run.
  void Download(FinishedCallback finished);
  // A new run: finished counters zeroed, pending names and the downloaded manifest dropped, the
  // scheduler's tasks of an earlier run stopped (their completions no longer count), and the update
  // routine started again from the remote manifest.
  void Restart();

  void RaisePhase(Phase phase, std::optional<std::string> message);
  // The completion of every queued task.
  void OnBundleDownloaded(const std::string& bundle, uint32_t priority);
  // The full manifest in the file; an empty one (logged) when it cannot be read. The file is deleted.
  static std::shared_ptr<Vantor::AssetsRes::FullManifest> ReadManifestFile(const std::string& path);

  // The language bundle of the player's language (or of language 10) becomes required.
  void PromoteLocaleBundle(MyManifest& remote);
  // The work for every bundle that is not cached and not left alone; cached ones are registered.
  // None without a remote manifest.
  std::optional<std::vector<Vantor::AssetsRes::DownloadInfo>> CollectDownloads(MyManifest* remote);
  // Queues the list behind "manifest2" and starts, asks first, or finishes at once.
  void Download(std::vector<Vantor::AssetsRes::DownloadInfo> list);

  void BeginDownload();
  void FinishDownload(bool destroy, bool quiet);
  void RegisterBundle(const std::string& bundle);
  void RegisterPendingBundles();
  void AddToManifests(const std::shared_ptr<AB>& record);

  // "{0:#.0}M" of the kilobytes as megabytes, or " {0:#.0} M" for right-to-left labels.
  static std::string FormatSize(uint64_t kilobytes, bool rightToLeft);

 private:
  engine::Routine DownloadFromSSO();
  DownloadBehaviour* Downloader() const;
  void WriteLocalManifest();

  uint64_t run_ = 0;  // completions of tasks queued by an earlier run are ignored
  engine::RoutineHandle routine_;
};
