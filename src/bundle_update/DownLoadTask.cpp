#include "bundle_update/DownLoadTask.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "bundle_update/BSDiffPatch.h"
#include "bundle_update/DecodeCoroutine.h"
#include "bundle_update/DownloadBehaviour.h"
#include "bundle_update/MD5Hash.h"
#include "bundle_update/TransferLimits.h"
#include "engine/core/Ref.h"
#include "engine/log/Log.h"
#include "engine/web/Reachability.h"
#include "engine/web/WebRequest.h"
#include "foundation/Logger.h"
#include "net/WebClientTimer.h"
#include "platform_bridges/Tracker.h"
#include "resources/NameRule.h"
#include "resources/ResManager.h"
#include "startup/BaseDefine.h"
#include "startup/HttpServerApis.h"
#include "startup/LocalizationManager.h"
#include "startup/MessageBox.h"
#include "startup/UICommon.h"

using Vantor::AssetsRes::DownloadInfo;

namespace {

constexpr std::string_view kManifestName = ResManager::SimpleManifestName;

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) Logger::LogError("Cannot delete " + path + ": " + ec.message());
}

void PostEvent(const std::string& name, const std::string& value) {
  try {
    Tracker::PostAppsFlyerData(name, value);
  } catch (const std::exception& e) {
    Logger::LogWarning("Tracker event " + name + " failed: " + e.what());
  }
}

// The bundle's file is about to be replaced: its record must not outlive the bytes it describes, so it
// leaves the local manifest and "manifest_" first. A crash after this point leaves an untracked file
// that the next start fetches again.
void ForgetLocalRecord(const std::string& bundle) {
  std::shared_ptr<Vantor::AssetsRes::FullManifest> local = ResManager::GetLocalManifest();
  if (local == nullptr || local->Get(bundle) == nullptr) return;
  local->Remove(bundle);
  local->WriteTo(ResManager::GetLocalManifestPath());
}

std::string Masked(const std::string& url) { return HttpServerApis::MaskedUrl(url); }

// Counts an attempt however its routine ends.
struct AttemptEnd {
  int32_t& count;
  ~AttemptEnd() { ++count; }
};

}  // namespace

DownLoadTask::DownLoadTask(Completion completion, DownloadInfo i, bool isRequired)
    : required(isRequired), info(std::move(i)), onDone(std::move(completion)) {}

engine::Routine DownLoadTask::ReqWWW(DownloadBehaviour* scheduler) {
  // Cleared however the routine ends, also when it is stopped while it waits.
  struct RunningMark {
    bool& flag;
    explicit RunningMark(bool& f) : flag(f) { flag = true; }
    ~RunningMark() { flag = false; }
  } mark(running_);
  requeued_ = false;

  const std::string bundle = BundleName();
  if (bundle.empty()) {
    Logger::LogWarning("WWWFileUrl is null");
    co_return;
  }
  if (bundle != kManifestName && !Vantor::IsSafeResourceName(bundle)) {
    Logger::LogError("Refused to fetch a bundle with an unsafe name: " + Vantor::PrintableName(bundle));
    co_return;
  }

  bool patch = false;
  switch (info.type) {
    case DownloadInfo::Type::Decompress: {
      const std::string staged = ResManager::GetLocalPath(bundle + kNewSuffix);
      co_await RunInpackTo(
          bundle, staged, [this, staged](const std::string& name) { VerifyAndFinish(name, staged, &inpackDigest_); },
          &inpackDigest_);
      if (done) {
        Logger::Log("Cache in streamingassets: " + bundle);
        co_return;
      }
      info.type = DownloadInfo::Type::Download;
      break;
    }
    case DownloadInfo::Type::DecompressThenPatch:
      // The packaged copy takes the bundle's place, so whatever record it had goes first.
      ForgetLocalRecord(bundle);
      co_await RunInpackTo(bundle, ResManager::GetLocalPath(bundle), [this](const std::string&) {
        info.type = DownloadInfo::Type::Patch;
        info.currentHash = info.inpackHash;
      });
      if (info.type == DownloadInfo::Type::Patch) {
        patch = true;
      } else {
        info.type = DownloadInfo::Type::Download;
      }
      break;
    case DownloadInfo::Type::Patch:
      patch = true;
      break;
    default:
      break;
  }
  if (patch) {
    co_await PatchLoop();
    if (done) co_return;
    info.type = DownloadInfo::Type::Download;
  }
  co_await DownloadLoop(scheduler);
}

engine::Routine DownLoadTask::PatchLoop() {
  const std::string bundle = BundleName();
  Logger::Log("Start patch:" + bundle);
  if (!info.currentHash || !Vantor::IsSafeResourceName(*info.currentHash)) {
    Logger::LogError("No usable old hash to patch " + bundle + " from");
    co_return;
  }
  // Built once: the rotations before the third and fourth attempts do not move it.
  const std::string patchUrl = ResManager::GetCdnUrl("Patches/" + *info.currentHash);
  int patchTries = 0;
  while (true) {
    co_await CheckNetworkReachable();
    if (patchTries > 1) BaseDefine::ChangeCDNPath();
    co_await Patch(patchUrl, bundle);
    if (done) co_return;
    ++patchTries;
    if (patchTries >= kPatchAttempts) {
      Logger::LogWarning("Failed to patch:" + Masked(patchUrl));
      co_return;
    }
    if (patchTries > 1) co_await engine::WaitForSeconds(2.0f);
  }
}

engine::Routine DownLoadTask::DownloadLoop(DownloadBehaviour* scheduler) {
  downloadTries_ = 0;
  while (downloadTries_ < kDownloadAttempts) {
    if (downloadTries_ >= 2) {
      const int exponent = std::min(3, downloadTries_ - 1);
      co_await engine::WaitForSeconds(static_cast<float>(1 << exponent));
    }
    co_await CheckNetworkReachable();
    if (downloadTries_ > 1) BaseDefine::ChangeCDNPath();
    const std::string url = ResManager::GetCdnUrl(BundleName());
    co_await Download(url);
    if (done) co_return;
    if (verifyFailed || (required && downloadTries_ >= 5)) {
      if (scheduler != nullptr) scheduler->SetEnabled(false);
      verifyFailed = false;
      ShowFailureBox(scheduler);
    } else {
      Logger::Log("Download:" + Masked(url) + " Retry :" + std::to_string(downloadTries_ + 1));
    }
    ++downloadTries_;
  }
}

void DownLoadTask::ShowFailureBox(DownloadBehaviour* scheduler) {
  std::shared_ptr<DownLoadTask> self = shared_from_this();
  engine::Ref<DownloadBehaviour> schedulerRef(scheduler);
  const uint64_t run = scheduler != nullptr ? scheduler->run() : 0;
  UICommon::ShowMessageBox(
      LocalizationManager::GetString("download_fail") + "\n" + BundleName(),
      LocalizationManager::GetString("leave_game"), [](MessageBox*) { UICommon::AskQuitGame(); },
      LocalizationManager::GetString("retry"),
      // The box keeps the task: after its last attempt nothing else does, and "retry" then queues it again.
      [self, schedulerRef, run](MessageBox* box) {
        DownloadBehaviour* s = schedulerRef.get();
        // A box belongs to its run: one left open from before a restart neither switches the new run's
        // scheduler on nor puts its old task into it.
        if (s == nullptr || s->run() != run) {
          Logger::Log("Retry of " + self->BundleName() + " ignored: its update run has ended");
          if (box != nullptr) box->Close();
          return;
        }
        s->SetEnabled(true);
        if (self->running_) {
          self->downloadTries_ = 0;
        } else if (!self->done && !self->requeued_) {
          self->requeued_ = true;
          s->Requeue(self);
        }
        if (box != nullptr) box->Close();
      });
}

engine::Routine DownLoadTask::CheckNetworkReachable() {
  unreachableTicks = 0;
  while (engine::Reachability::Get() == engine::NetworkReachability::NotReachable) {
    if (unreachableTicks == 0) UICommon::ShowToast(LocalizationManager::GetString("connect_not_reachable"));
    if (++unreachableTicks > 10) unreachableTicks = 0;
    co_await engine::WaitForSeconds(1.0f);
  }
}

engine::Routine DownLoadTask::Patch(std::string url, std::string bundle) {
  const AttemptEnd end{attempts_};
  const std::string patchFile = ResManager::GetLocalPath(bundle + kRawSuffix);
  // The planner's estimate of a patch task is the patch size the remote manifest gives.
  auto transfer = std::make_shared<Vantor::Network::WebClientTimer>(url, patchFile, kPatchTimeoutSeconds,
                                                                    Vantor::TransferLimits::ForKilobytes(Size()));
  // Sent now, not at the first poll a frame later: an update is a chain of such waits.
  transfer->keepWaiting();
  co_await transfer;
  if (transfer->error) {
    Logger::LogError("patch error: " + Masked(url) + ":" + *transfer->error);
    co_return;
  }
  const std::string oldPath = ResManager::GetLocalPath(bundle);
  const std::string newPath = ResManager::GetLocalPath(bundle + kNewSuffix);
  std::string error;
  // The new version appears only when the whole patch applied; the old file is never touched. It is a
  // decoded bundle, so it gets the decode cap its record allows.
  const uint64_t maxNew = std::min<uint64_t>(
      Vantor::TransferLimits::DecodedCap(Vantor::TransferLimits::ForKilobytes(info.item.size)),
      std::numeric_limits<int64_t>::max());
  std::string digest;
  const bool applied =
      Vantor::BSDiffPatch::Apply(oldPath, patchFile, newPath, &error, static_cast<int64_t>(maxNew), &digest);
  RemoveFile(patchFile);
  if (!applied) {
    Logger::LogError("Failed to patch " + bundle + ": " + error);
    co_return;
  }
  Logger::Log("Patched:" + bundle);
  VerifyAndFinish(bundle, newPath, &digest);
}

engine::Routine DownLoadTask::Download(std::string url) {
  const AttemptEnd end{attempts_};
  const std::string name = BundleName();
  const std::string raw = ResManager::GetLocalPath(name + kRawSuffix);
  const bool manifest = name == kManifestName;
  // The full manifest has no size of its own (its item's is a placeholder): it gets the cap on manifest
  // texts. A bundle gets the size its record gives, and decodes to no more than that size allows.
  const uint64_t maxBytes = manifest ? Vantor::TransferLimits::WithMargin(Vantor::AssetsRes::FullManifest::kMaxTextSize)
                                     : Vantor::TransferLimits::ForKilobytes(info.item.size);
  const uint64_t maxDecoded =
      manifest ? Vantor::AssetsRes::FullManifest::kMaxTextSize : Vantor::TransferLimits::DecodedCap(maxBytes);
  auto transfer = std::make_shared<Vantor::Network::WebClientTimer>(url, raw, kDownloadTimeoutSeconds, maxBytes);
  // Sent now, not at the first poll a frame later: an update is a chain of such waits.
  transfer->keepWaiting();
  co_await transfer;
  if (transfer->error) {
    Logger::LogError("download error: " + Masked(url) + ":" + *transfer->error);
    co_return;
  }
  const std::string dest = manifest ? ResManager::GetLocalPath(name + kManifestSuffix)
                                    : ResManager::GetLocalPath(name + kNewSuffix);
  std::shared_ptr<Vantor::DecodeCoroutine> decode = Vantor::DecodeCoroutine::Create(raw, dest, maxDecoded);
  co_await decode;
  RemoveFile(raw);
  if (decode->Success()) VerifyAndFinish(name, dest, &decode->Digest());
}

bool DownLoadTask::VerifyAndFinish(const std::string& bundle, const std::string& path, const std::string* digest) {
  if (bundle == kManifestName) {
    Finish(bundle);
    return true;
  }
  // Checked whenever the item has a hash: what lands in the cache is trusted from here on. A digest taken
  // while writing is of the very bytes in the file; an empty one (MD5 failed) never matches.
  if (info.item.hash && !info.item.hash->empty() && (digest ? *digest : ComputeFileMD5(path)) != *info.item.hash) {
    RemoveFile(path);
    if (Priority() <= 9) verifyFailed = true;
    PostEvent("BundleDownloadError", ResManager::GetCdnUrl(bundle));
    Logger::Log("DownLoad Error: " + bundle);
    return false;
  }
  const std::string target = ResManager::GetLocalPath(bundle);
  if (path != target) {
    ForgetLocalRecord(bundle);
    std::error_code ec;
    std::filesystem::rename(path, target, ec);
    if (ec) {
      Logger::LogError("Cannot move " + path + " to " + target + ": " + ec.message());
      RemoveFile(path);
      return false;
    }
  }
  Finish(bundle);
  return true;
}

void DownLoadTask::Finish(const std::string& bundle) {
  Logger::Log("Finished: " + bundle);
  done = true;
  if (onDone) onDone(bundle, Priority());
}

std::string DownLoadTask::ComputeFileMD5(const std::string& path) {
  std::string error;
  std::optional<std::string> digest = Vantor::MD5Hash::ComputeFile(path, &error);
  if (!digest) {
    Logger::LogError("Cannot compute the MD5 of " + path + ": " + error);
    return {};
  }
  return *digest;
}

engine::Routine DownLoadTask::RunInpack(std::string bundle, Vantor::Callback<const std::string&> completion) {
  std::string dest = Vantor::IsSafeResourceName(bundle) ? ResManager::GetLocalPath(bundle) : std::string();
  return RunInpackTo(std::move(bundle), std::move(dest), std::move(completion));
}

engine::Routine DownLoadTask::RunInpackTo(std::string bundle, std::string dest,
                                          Vantor::Callback<const std::string&> completion, std::string* digest) {
  if (!Vantor::IsSafeResourceName(bundle)) {
    Logger::LogError("Refused to copy a bundle with an unsafe name: " + Vantor::PrintableName(bundle));
    co_return;
  }
  const std::string url = ResManager::GetInpackUrl(bundle);
  Logger::Log("run inpack obb: " + bundle);
  auto request = std::make_shared<engine::WebRequest>(engine::WebRequest::Get(url));
  // The package's own record gives the entry's size; without a usable one the entry gets the cap on
  // packaged bundles.
  std::shared_ptr<Vantor::AssetsRes::FullManifest> inpack = ResManager::GetInpackManifest();
  std::shared_ptr<AB> record = inpack != nullptr ? inpack->Get(bundle) : nullptr;
  request->SetMaxBytes(record != nullptr && record->size > 0 ? Vantor::TransferLimits::ForKilobytes(record->size)
                                                             : Vantor::TransferLimits::kMaxPackagedBundleBytes);
  request->Send();
  // Polled once per frame, like any wait object; the transfer runs on the web I/O thread.
  while (!request->isDone()) co_await engine::NextFrame{};
  if (request->result() != engine::WebRequestResult::Success) {
    engine::Log::Info("Fail load file:" + request->error());
    engine::Log::Error(request->error());
    co_return;
  }
  std::vector<uint8_t> bytes = request->TakeData();
  request.reset();
  const uint64_t maxDecoded = Vantor::TransferLimits::DecodedCap(bytes.size());
  std::shared_ptr<Vantor::DecodeCoroutine> decode = Vantor::DecodeCoroutine::Create(std::move(bytes), dest, maxDecoded);
  co_await decode;
  if (decode->Success()) {
    if (digest) *digest = decode->Digest();
    if (completion) completion(bundle);
    Logger::Log("Success to run inpack: " + bundle);
  } else {
    Logger::LogError("Failed to run inpack: " + bundle);
  }
}
