/*
 * Brings the bundles up to date in one run. A routine decodes the remote manifest through a
 * temporary file, compares its items with the local manifest and queues the differences, with the
 * full manifest in front, on the download scheduler. Completions return through
 * OnBundleDownloaded, which counts them and registers the bundles. Their records come from the
 * full manifest, so names that finish before it wait in pendingBundles. Each completion carries
 * the number of its run and is dropped once run_ has moved on.
 */
#include "bundle_update/DownloadOpenningBundles.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "bundle_update/DecodeCoroutine.h"
#include "bundle_update/DownLoadTask.h"
#include "bundle_update/DownloadBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"
#include "engine/ui/UILabel.h"
#include "engine/web/Reachability.h"
#include "foundation/Logger.h"
#include "platform_bridges/Tracker.h"
#include "resources/AB.h"
#include "resources/BundleManager.h"
#include "resources/NameRule.h"
#include "resources/ResManager.h"
#include "script_host/Lua.h"
#include "startup/BaseDefine.h"
#include "startup/LocalizationManager.h"
#include "startup/MessageBox.h"
#include "startup/UICommon.h"

using Vantor::AssetsRes::DownloadInfo;
using Vantor::AssetsRes::FullManifest;

namespace {

constexpr const char* kRemoteManifestFile = "temp";
constexpr std::string_view kManifestName = ResManager::SimpleManifestName;
// The downloaded full manifest: a small file, counted like a required bundle.
constexpr uint32_t kManifestSize = 7;

void PostEvent(const std::string& name, const std::string& value) {
  // Tracking is a side matter: a standard exception from it becomes a warning and the update goes
  // on.
  try {
    Tracker::PostAppsFlyerData(name, value);
  } catch (const std::exception& e) {
    Logger::LogWarning("Tracker event " + name + " failed: " + e.what());
  }
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  // A file that does not exist is no error for this overload, so callers can clean up without
  // checking first.
  std::filesystem::remove(path, ec);
  if (ec) Logger::LogError("Cannot delete " + path + ": " + ec.message());
}

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  // The search resumes behind the inserted text, so a replacement that itself contains the pattern
  // is not replaced again.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// The whole text of a file no longer than `limit`; false with the reason otherwise.
bool ReadText(const std::string& path, size_t limit, std::string& text, std::string& error) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "Cannot read " + path + ": " + ec.message();
    return false;
  }
  // Checked before reading, so an oversized file is turned down without being loaded into memory.
  if (size > limit) {
    error = "Cannot read " + path + ": " + std::to_string(size) + " bytes, over the limit of " + std::to_string(limit);
    return false;
  }
  engine::IoResult read = engine::AtomicFile::ReadAll(path, text);
  if (!read) {
    error = "Cannot read " + path + ": " + read.message;
    return false;
  }
  return true;
}

void RegisterWithResManager(const std::shared_ptr<AB>& record) {
  ResManager* resManager = ResManager::Instance();
  if (resManager == nullptr) {
    Logger::LogError("No resource manager to register " + record->bundle + " with");
    return;
  }
  resManager->AddAB(record);
}

}  // namespace

void DownloadOpenningBundles::Download(FinishedCallback finished) {
  onFinished = std::move(finished);
  Restart();
}

void DownloadOpenningBundles::Restart() {
  // Raised before Clear, because stopping workers may still call back: a completion queued in run
  // 1 then finds run_ at 2 and is ignored.
  ++run_;
  // Workers of an earlier run would otherwise go on beside this run's limit and report into it.
  if (DownloadBehaviour* downloader = Downloader()) downloader->Clear();
  totalDone = 0;
  requiredDone = 0;
  pendingBundles.clear();
  downloadedManifest.reset();
  // Two update routines at once would share the temporary file, the manifests and the counters, so
  // the old one is stopped first.
  if (!routine_.done()) StopCoroutine(routine_);
  routine_ = StartCoroutine(DownloadFromSSO());
}

void DownloadOpenningBundles::RaisePhase(Phase phase, std::optional<std::string> message) {
  if (PhaseStep.HasSubscribers()) PhaseStep.Raise(phase, std::move(message));
}

DownloadBehaviour* DownloadOpenningBundles::Downloader() const {
  ResManager* resManager = ResManager::Instance();
  if (DownloadBehaviour* downloader = resManager != nullptr ? resManager->GetDownloader() : nullptr) return downloader;
  // The scheduler sits beside the resource manager on the main object, where this component lives too.
  return GetComponent<DownloadBehaviour>();
}

engine::Routine DownloadOpenningBundles::DownloadFromSSO() {
  localManifest = ResManager::GetLocalManifest();
  if (!BaseDefine::ManifestFromSSO()) {
    RaisePhase(Phase::ManifestFail, std::string("No Manifest From SSO"));
    co_return;
  }
  RaisePhase(Phase::ManifestSuccess, std::nullopt);
  const std::string tempPath = ResManager::GetLocalPath(kRemoteManifestFile);
  // A copy left by a run that was killed must not stand in for this one when decoding fails.
  RemoveFile(tempPath);
  // The bytes are not needed again (they are dropped below in any case), so they move to the job. It
  // decodes no more than a remote manifest may hold.
  std::vector<uint8_t> bytes = std::move(*BaseDefine::ManifestFromSSO());
  // The move left an emptied vector behind; the reset makes the holder itself empty. A further run
  // therefore needs the bytes to be supplied again, or it ends at the check above with
  // ManifestFail.
  BaseDefine::ManifestFromSSO().reset();
  std::shared_ptr<Vantor::DecodeCoroutine> decode =
      Vantor::DecodeCoroutine::Create(std::move(bytes), tempPath, MyManifest::kMaxTextSize);
  co_await decode;

  std::string text;
  std::string error;
  if (ReadText(tempPath, MyManifest::kMaxTextSize, text, error)) {
    // A null result is not reported here. CollectDownloads returns none for it, and the routine
    // raises ManifestFail then.
    std::unique_ptr<MyManifest> parsed = MyManifest::ReadFromString(text);
    remoteManifest = std::shared_ptr<MyManifest>(std::move(parsed));
  } else {
    RaisePhase(Phase::ManifestFail, error);
  }
  RemoveFile(tempPath);

  // A required bundle the client refused would leave play without it: the update fails, visibly.
  if (remoteManifest != nullptr && !remoteManifest->refusedRequired.empty()) {
    std::string names;
    for (const std::string& name : remoteManifest->refusedRequired) names += (names.empty() ? "" : ", ") + name;
    remoteManifest.reset();
    RaisePhase(Phase::ManifestFail, "The remote manifest has required bundle records that were refused: " + names);
    co_return;
  }

  // Awaited even when no remote manifest could be read; that failure ends the routine only
  // afterwards. The manager gets a raw pointer, so the localManifest member has to keep its object
  // while this runs.
  co_await BundleManager::Instance().Initiate(this, localManifest.get());

  std::optional<std::vector<DownloadInfo>> list = CollectDownloads(remoteManifest.get());
  // None and an empty list differ: none is a failure, while an empty list means nothing has to be
  // fetched and goes on to Download, which finishes at once.
  if (!list) {
    RaisePhase(Phase::ManifestFail, std::string("No remote manifest to bring the bundles up to date with"));
    co_return;
  }
  Download(std::move(*list));
}

// Changes the item inside the remote manifest. For language 7 it looks for lualocale_7 and, if
// that is not listed, for the English bundle; with neither listed, the error is logged and the
// update continues.
void DownloadOpenningBundles::PromoteLocaleBundle(MyManifest& remote) {
  std::string name = std::string(LocalePrefix) + std::to_string(LocalizationManager::GetLanguage());
  if (remote.Find(name) == nullptr) name = std::string(LocalePrefix) + std::to_string(LocalizationManager::English);
  if (MyManifest::Item* item = remote.Find(name)) {
    item->priority = 0;
  } else {
    Logger::LogError("The locale bundle does not exist: " + name);
  }
}

std::optional<std::vector<DownloadInfo>> DownloadOpenningBundles::CollectDownloads(MyManifest* remote) {
  if (remote == nullptr) return std::nullopt;
  if (localManifest == nullptr) localManifest = ResManager::GetLocalManifest();
  // Must come before the loop: a locale bundle listed with priority 100 would be left out as
  // optional, while at 0 it is queued as required.
  PromoteLocaleBundle(*remote);
  std::vector<DownloadInfo> list;
  for (const auto& [name, item] : remote->bundleHashMap) {
    if (!Vantor::IsSafeResourceName(item.bundle)) {
      Logger::LogError("Skipped a bundle whose name is unfit for a path: " + Vantor::PrintableName(item.bundle));
      continue;
    }
    // The cache test comes first, so a cached bundle is registered whatever its priority. Of the
    // others, 0 to 9 are queued as required, 10 to 99 are queued without holding up the finish,
    // and 100 upwards are skipped.
    if (localManifest->IsCached(item.bundle, item.hash)) {
      RegisterWithResManager(localManifest->Get(item.bundle));
    } else if (IsOptional(item.priority)) {
      continue;
    } else {
      list.emplace_back(*remote, item, localManifest->GetHash(item.bundle));
    }
  }
  if (!list.empty()) WriteLocalManifest();
  return list;
}

void DownloadOpenningBundles::Download(std::vector<DownloadInfo> list) {
  if (!list.empty()) {
    // Added only when there is other work, since the other bundles are registered from its
    // records. It counts as required: two required bundles and one background bundle give a
    // requiredCount of 3 and a totalCount of 4.
    list.insert(list.begin(), DownloadInfo(MyManifest::Item(std::string(kManifestName), 0, kManifestSize)));
  }
  DownloadBehaviour* downloader = Downloader();
  if (downloader == nullptr && !list.empty()) {
    Logger::LogError("No download scheduler: the bundles cannot be brought up to date");
    RaisePhase(Phase::Exception, std::string("No download scheduler"));
    return;
  }
  // The completions can outlast this component, so they hold a Ref that is checked on use,
  // together with the run number, instead of a plain this.
  const engine::Ref<DownloadOpenningBundles> self(this);
  const uint64_t run = run_;
  for (const DownloadInfo& entry : list) {
    downloader->EnqueueDownload(
        entry,
        [self, run](const std::string& bundle, uint32_t priority) {
          DownloadOpenningBundles* planner = self.get();
          if (planner == nullptr || planner->run_ != run) {
            Logger::LogWarning("Ignored a bundle of an earlier update run: " + bundle);
            return;
          }
          planner->OnBundleDownloaded(bundle, priority);
        },
        IsRequired(entry.item.priority));
  }
  // The scheduler starts its workers from its own Update, so both totals are set before the first
  // completion compares against them.
  requiredCount = downloader != nullptr ? downloader->GetRequiredTasksCount(requiredMaxPriority) : 0;
  totalCount = downloader != nullptr ? downloader->GetTotalTasksCount() : 0;

  if (requiredCount == 0) {
    PostEvent("ResourceNoNeedDownload", "");
    // With background tasks still queued the component has to stay, because their completions
    // arrive here and the last of them destroys it.
    FinishDownload(totalCount == 0, true);
    return;
  }
  const uint64_t size = downloader->GetDownloadSize(requiredMaxPriority);
  const bool lan = engine::Reachability::Get() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  // Sizes are in kilobytes. From DOWNLOAD_SHOWTIP_SIZE_4G up the player is asked on every network;
  // below it, a size of DOWNLOAD_SHOWTIP_SIZE_WIFI or more starts unasked only on a local area
  // network.
  if (size < static_cast<uint64_t>(BaseDefine::DOWNLOAD_SHOWTIP_SIZE_4G) &&
      (size < static_cast<uint64_t>(BaseDefine::DOWNLOAD_SHOWTIP_SIZE_WIFI) || lan)) {
    BeginDownload();
    return;
  }

  // Queueing switched the scheduler on, so without this its next Update would start downloading
  // while the player is still being asked.
  downloader->SetEnabled(false);
  const std::string text = ReplaceAll(LocalizationManager::GetString("download_res"), "{0}",
                                      FormatSize(size, engine::UILabel::globalArabic));
  const engine::Ref<DownloadBehaviour> downloaderRef(downloader);
  MessageBox* box = UICommon::ShowMessageBox(
      text, LocalizationManager::GetString("leave_game"), [](MessageBox*) { UICommon::AskQuitGame(); },
      LocalizationManager::GetString("confirm"),
      [self, run, downloaderRef](MessageBox* clicked) {
        if (DownloadBehaviour* d = downloaderRef.get()) d->SetEnabled(true);
        // BeginDownload sets the start time and raises progress from the current counters, so a
        // click on a box from an earlier run must not reach it.
        if (DownloadOpenningBundles* planner = self.get(); planner != nullptr && planner->run_ == run) {
          planner->BeginDownload();
        }
        if (clicked != nullptr) clicked->Close();
      });
  if (box == nullptr) {
    // Nobody can be asked: go on rather than wait for ever.
    Logger::LogWarning("Cannot ask about the download size; downloading");
    downloader->SetEnabled(true);
    BeginDownload();
  }
}

// 1536 gives "1.5M", or " 1.5 M" from right to left; 512 gives ".5M" and 0 gives ".0M". Even the
// largest uint64_t has only 17 digits before the point after the division, so the buffer is wide
// enough.
std::string DownloadOpenningBundles::FormatSize(uint64_t kilobytes, bool rightToLeft) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(kilobytes) / 1024.0);
  std::string number = buffer;
  if (number.rfind("0.", 0) == 0) number.erase(0, 1);  // "#.0" has no digit before the point below 1
  return rightToLeft ? " " + number + " M" : number + "M";
}

// Starts no worker itself: the scheduler is already enabled when this is called. It marks the
// start for the timing and gives listeners a first progress value.
void DownloadOpenningBundles::BeginDownload() {
  Logger::Log("Start download new bundles, bunlde number: " + std::to_string(requiredCount));
  PostEvent("ResourceDownloadStart", "");
  startTime = static_cast<float>(engine::Time::realtimeSinceStartup());
  Downloading.Raise(requiredDone, requiredCount, "StartDownload");
}

void DownloadOpenningBundles::OnBundleDownloaded(const std::string& bundle, uint32_t priority) {
  if (priority > requiredMaxPriority) {
    Logger::Log("Download bundle: " + bundle);
  } else {
    Logger::Log("Download required bundle: " + bundle);
    ++requiredDone;
    Downloading.Raise(requiredDone, requiredCount, bundle);
  }

  if (bundle == kManifestName) {
    // ReadManifestFile returns an empty manifest rather than null when reading or parsing fails,
    // so MatchTo can be called on the result directly.
    downloadedManifest = ReadManifestFile(ResManager::GetLocalPath(bundle) + DownLoadTask::kManifestSuffix);
    const MyManifest* remote = remoteManifest.get();
    // The lambda lets MatchTo look up each name's hash in the remote manifest; a name that is not
    // listed there yields false.
    const bool matches = remote != nullptr &&
                         downloadedManifest->MatchTo(remote->bundleHashMap.size(),
                                                     [remote](std::string_view name, std::optional<std::string>& hash) {
                                                       const MyManifest::Item* item = remote->Find(name);
                                                       if (item == nullptr) return false;
                                                       hash = item->hash;
                                                       return true;
                                                     });
    if (matches) {
      RegisterPendingBundles();
    } else {
      // Back to none, so bundles that finish later only join pendingBundles, and the refresh at
      // the end of this method is not reached.
      downloadedManifest.reset();
      UICommon::ShowMessageBox(LocalizationManager::GetString("manifest_not_match"),
                               LocalizationManager::GetString("ok"), [](MessageBox*) { Lua::QuitGame(); });
    }
  } else {
    RegisterBundle(bundle);
  }

  // Placed after the registration, so with an accepted manifest the last required bundle is
  // registered before onFinished runs. The priority test keeps later background completions from
  // finishing again, as requiredDone stays equal to requiredCount.
  if (priority <= requiredMaxPriority && requiredDone == requiredCount) FinishDownload(false, false);

  ++totalDone;
  // Background bundles count here too. With 3 required of 4 in total and the background one last,
  // FinishDownload runs at the third completion and this at the fourth.
  if (totalDone == totalCount && downloadedManifest != nullptr) {
    localManifest->RefrshSave(*downloadedManifest);
    engine::Object::Destroy(this);
  }
}

void DownloadOpenningBundles::RegisterBundle(const std::string& bundle) {
  if (downloadedManifest == nullptr) {
    pendingBundles.push_back(bundle);
    return;
  }
  std::shared_ptr<AB> record = downloadedManifest->Get(bundle);
  if (record == nullptr) {
    Logger::LogError("Register failed. No such bundle: " + bundle);
    return;
  }
  AddToManifests(record);
  // Written after each single bundle, whereas RegisterPendingBundles writes once for its whole
  // batch.
  WriteLocalManifest();
}

// Needs downloadedManifest to be set; its caller runs it only after the match succeeded. A name
// without a record is logged and skipped, so it does not hold back the rest.
void DownloadOpenningBundles::RegisterPendingBundles() {
  if (pendingBundles.empty()) return;
  for (const std::string& bundle : pendingBundles) {
    std::shared_ptr<AB> record = downloadedManifest->Get(bundle);
    if (record == nullptr) {
      Logger::LogError("Register failed. No such bundle: " + bundle);
      continue;
    }
    AddToManifests(record);
  }
  localManifest->SetImageString(*downloadedManifest);
  WriteLocalManifest();
  pendingBundles.clear();
}

void DownloadOpenningBundles::AddToManifests(const std::shared_ptr<AB>& record) {
  localManifest->AddAB(record);
  // The local manifest refuses records unfit for a path; the registry takes only what it kept.
  if (localManifest->Get(record->bundle) != record) {
    Logger::LogError("Register failed. Refused record: " + Vantor::PrintableName(record->bundle));
    return;
  }
  RegisterWithResManager(record);
}

void DownloadOpenningBundles::FinishDownload(bool destroy, bool quiet) {
  if (!quiet) PostEvent("ResourceDownloadSuccess", "");
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", engine::Time::realtimeSinceStartup() - startTime);
  engine::Log::Info(std::string("ResourceDownload Time ") + seconds);
  RaisePhase(Phase::DownloadSuccess, std::nullopt);
  if (onFinished) {
    // The local manifest stands in when no full manifest was accepted, as in a run that had
    // nothing to download.
    const FullManifest* images = downloadedManifest != nullptr ? downloadedManifest.get() : localManifest.get();
    FinishedCallback finished = onFinished;  // the callback may start another run
    finished(images != nullptr ? images->GetTexInfos() : std::nullopt);
  }
  // Comes last because the steps above still use the members.
  if (destroy) engine::Object::Destroy(this);
}

std::shared_ptr<FullManifest> DownloadOpenningBundles::ReadManifestFile(const std::string& path) {
  std::shared_ptr<FullManifest> manifest;
  std::string text;
  std::string error;
  if (ReadText(path, FullManifest::kMaxTextSize, text, error)) {
    std::unique_ptr<FullManifest> parsed = FullManifest::ReadFromString(text);
    if (parsed != nullptr) {
      manifest = std::move(parsed);
    } else {
      Logger::LogError("Cannot parse the full manifest " + path);
    }
  } else {
    Logger::LogError(error);
  }
  // Removed after a failed read or parse as well, so no rejected copy stays on disk.
  RemoveFile(path);
  return manifest != nullptr ? manifest : std::make_shared<FullManifest>();
}

void DownloadOpenningBundles::WriteLocalManifest() {
  if (localManifest != nullptr) localManifest->WriteTo(ResManager::GetLocalManifestPath());
}
