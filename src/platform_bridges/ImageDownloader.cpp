/*
 * Transfers head images from a queue inside a coroutine. SyncImageWithServer fills the queue, and
 * the loop begun by Start takes one job at a time and awaits its download or upload before looking
 * at the next. Each transfer routine handles its own failures by returning early, which lets the
 * loop go on.
 */
#include "platform_bridges/ImageDownloader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/core/Time.h"
#include "engine/io/Application.h"
#include "engine/web/WebRequest.h"
#include "foundation/Logger.h"
#include "net/WebClientTimer.h"
#include "resources/NameRule.h"
#include "script_host/LuaManager.h"
#include "startup/BaseDefine.h"

void ImageDownloader::SyncImageWithServer(const SyncJob* job) {
  if (job == nullptr) return;
  for (const SyncJob& queued : jobs_) {
    if (queued.uid == job->uid && queued.download == job->download) return;
  }
  if (job->download) {
    jobs_.push_back(*job);
  } else {
    // Among waiting uploads the newest goes first: a download D followed by uploads A and then B
    // is run as B, A, D.
    jobs_.push_front(*job);
  }
}

void ImageDownloader::Start() { StartCoroutine(CheckJobQueue()); }

engine::Routine ImageDownloader::CheckJobQueue() {
  while (true) {
    if (jobs_.empty()) {
      co_await engine::WaitForSeconds(1.0f);
      continue;
    }
    // The job is copied and removed before its transfer starts. The copy stays valid while the
    // queue changes during the wait, and a new job for the same player and direction can be queued
    // meanwhile, since the duplicate test sees only waiting jobs.
    const SyncJob job = jobs_.front();
    jobs_.pop_front();
    if (job.download) {
      co_await DownloadImageInternal(job.serverIcon, job.localFilePath);
    } else {
      co_await UploadImageInternal(job.uid, job.localFilePath);
    }
  }
}

std::string ImageDownloader::IconsFolder() {
  return engine::Application::persistentDataPath() + "/" + BaseDefine::kPlayerIconsFolder;
}

bool ImageDownloader::IsInIconsFolder(const std::string& path) {
  std::error_code ec;
  // weakly_canonical also accepts a path whose last parts do not exist yet, as is normal before a
  // download.
  const std::filesystem::path folder = std::filesystem::weakly_canonical(IconsFolder(), ec);
  if (ec || path.empty()) return false;
  const std::filesystem::path file = std::filesystem::weakly_canonical(path, ec);
  if (ec || file.parent_path().empty()) return false;
  // Below the folder, the folder itself excluded.
  auto f = folder.begin();
  // Whole path components are compared, not characters: with the folder "/data/playericons", the
  // path "/data/playericons2/a.jpg" fails although its text begins the same way.
  auto p = file.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (p == file.end() || *p != *f) return false;
  }
  // A trailing slash yields an empty last component, so the folder written as "playericons/" is
  // refused too.
  return p != file.end() && !p->empty();
}

// The texts are taken by value so that the coroutine owns them across its suspension.
engine::Routine ImageDownloader::DownloadImageInternal(std::string serverIcon, std::string localFilePath) {
  // The name comes from game data and becomes part of the URL.
  if (!Vantor::IsSafeResourceName(serverIcon)) {
    Logger::LogWarning("Head image name refused: " + Vantor::PrintableName(serverIcon));
    co_return;
  }
  // The path comes from the scripts: the download writes only where head images live.
  if (!IsInIconsFolder(localFilePath)) {
    Logger::LogWarning("Head image path refused, it is outside " + IconsFolder() + ": " +
                       Vantor::PrintableName(localFilePath));
    co_return;
  }
  auto timer = std::make_shared<Vantor::Network::WebClientTimer>(BaseDefine::DownloadHeaderImageURL() + serverIcon,
                                                                 localFilePath, kDownloadLimitSeconds);
  co_await timer;
  if (timer->error) {
    Logger::LogWarning("Head image download failed: " + serverIcon + ": " + *timer->error);
    co_return;
  }
  LuaManager::Instance().CallMyFuntion("ImageDownloaded", {engine::LuaValue(serverIcon)});
}

engine::Routine ImageDownloader::UploadImageInternal(int64_t uid, std::string localFilePath) {
  std::error_code ec;
  // A missing file or a folder ends the job without a message.
  if (!std::filesystem::is_regular_file(localFilePath, ec)) co_return;
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(localFilePath, std::ios::binary);
    if (!in) co_return;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) co_return;
  }
  engine::WebForm form;
  form.AddField("uid", std::to_string(uid));
  form.AddField("localPath", localFilePath);
  form.AddBinaryData("fileUpload", std::move(bytes));
  auto request = std::make_shared<engine::WebRequest>(
      engine::WebRequest::Post(BaseDefine::UploadHeaderImageURL(), std::move(form)));
  request->Send();
  float waited = 0.0f;
  while (!request->isDone()) {
    // The time is tested before each wait, and the request is aborted before the routine gives the
    // queue back.
    if (waited > kUploadLimitSeconds) {
      Logger::LogWarning("Head image upload timed out: " + std::to_string(uid));
      request->Abort();
      co_return;
    }
    // Yielding every frame keeps the game running during the upload.
    co_await engine::NextFrame{};
    waited += engine::Time::deltaTime();
  }
  if (request->result() == engine::WebRequestResult::Success) {
    LuaManager::Instance().CallMyFuntion("ImageUpdated", {engine::LuaValue(uid)});
  }
}
