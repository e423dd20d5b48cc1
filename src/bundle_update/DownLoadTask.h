#pragma once
// One bundle of the update run brought into the local resource folder (copied out of the package,
// patched, or downloaded whole, with retries and content-network rotation); RunInpack copies a bundle
// out of the application package (the bundle loader uses it to restore missing default bundles).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bundle_update/DownloadInfo.h"
#include "engine/routine/Routine.h"
#include "foundation/Callback.h"

class DownloadBehaviour;

class DownLoadTask : public std::enable_shared_from_this<DownLoadTask> {
 public:
  // Gets the bundle name and the priority once the bundle is in place and accepted.
  using Completion = std::function<void(const std::string& bundle, uint32_t priority)>;

  static constexpr int kPatchAttempts = 4;
  static constexpr int kDownloadAttempts = 20;
  static constexpr float kPatchTimeoutSeconds = 60.0f;
  static constexpr float kDownloadTimeoutSeconds = 90.0f;
  // Endings of the task's temporary files beside the bundle: the compressed download (also the
  // patch, which is kept per bundle so two bundles with one old hash never share it) and the new
  // version before it replaces the bundle.
  static constexpr const char* kRawSuffix = "_raw";
  static constexpr const char* kNewSuffix = "_v2";
  static constexpr const char* kManifestSuffix = "_@temp@";

  DownLoadTask(Completion completion, Vantor::AssetsRes::DownloadInfo info, bool required);

  // Counter of the reachability wait, shared by every task.
  static inline int32_t unreachableTicks = 0;

  bool required;  // priority 0 to 9
  Vantor::AssetsRes::DownloadInfo info;
  Completion onDone;
  bool done = false;
  bool verifyFailed = false;  // a required bundle failed its check; cleared when the failure box opens

  uint32_t Priority() const { return info.item.priority; }
  const std::string& BundleName() const { return info.item.bundle; }
  uint32_t Size() const { return info.estimatedSize; }
  // True while ReqWWW runs; false before, after it gave up and once done.
  bool running() const { return running_; }
  // Patch and whole-bundle attempts that have ended, whatever their outcome.
  int32_t attempts() const { return attempts_; }

  // The task's whole work with every retry. The caller (a worker of the scheduler) keeps the task
  // alive until the routine ends.
  engine::Routine ReqWWW(DownloadBehaviour* scheduler);

  // Reads the bundle from the package ("jar:file://" URL) and LZMA-decodes it into the local resource
  // folder under its name; `completion` gets the bundle name on success only. A name that is unfit for
  // a path is refused (logged) without reading anything.
  static engine::Routine RunInpack(std::string bundle, Vantor::Callback<const std::string&> completion);

  // One patch attempt: the patch from url, applied to the local copy into its new version.
  engine::Routine Patch(std::string url, std::string bundle);
  // One whole-bundle attempt: the compressed bundle from url, decoded into its new version.
  engine::Routine Download(std::string url);
  // Waits in 1 s steps while the device is not reachable, with a toast now and every 11 s.
  static engine::Routine CheckNetworkReachable();

  // Accepts the new version at `path`: when the item has a hash, the file's MD5 must equal it (a
  // mismatch deletes the file and counts as a failed check). The file then replaces the bundle (the
  // bundle's old record leaves "manifest_" first, so the record never describes other bytes) and
  // the task finishes. "manifest2" is left where it is for the planner and has no hash. digest, when
  // given, is the MD5 taken as the file was written, so the file is not read again.
  bool VerifyAndFinish(const std::string& bundle, const std::string& path, const std::string* digest = nullptr);
  void Finish(const std::string& bundle);
  // 32 upper-case hexadecimal digits; empty when the file cannot be read.
  static std::string ComputeFileMD5(const std::string& path);

 private:
  engine::Routine PatchLoop();
  engine::Routine DownloadLoop(DownloadBehaviour* scheduler);
  void ShowFailureBox(DownloadBehaviour* scheduler);
  // digest, when given, receives the MD5 of the decoded copy before completion runs.
  static engine::Routine RunInpackTo(std::string bundle, std::string dest,
                                     Vantor::Callback<const std::string&> completion, std::string* digest = nullptr);

  int downloadTries_ = 0;
  int32_t attempts_ = 0;
  bool running_ = false;
  bool requeued_ = false;
  std::string inpackDigest_;  // of the packaged copy just decoded
};
