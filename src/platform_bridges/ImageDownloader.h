#pragma once
// The head-image worker on the object "Main": runs the queued transfers one at a time (uploads before
// downloads) and tells the scripts of each success ("ImageDownloaded" with the server name, "ImageUpdated"
// with the player id). Failed jobs are dropped, never retried.
#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"
#include "platform_bridges/SyncJob.h"

class ImageDownloader : public engine::Behaviour {
 public:
  // Limit on one download, in seconds of frame time.
  static constexpr float kDownloadLimitSeconds = 90.0f;
  // Limit on one upload, in seconds of frame time: a server that never answers must not hold the queue.
  static constexpr float kUploadLimitSeconds = 90.0f;

  // The folder head images are downloaded into: the persistent-data folder's "playericons".
  static std::string IconsFolder();
  // True when path names a file inside IconsFolder() (after resolving "..", links and the like).
  static bool IsInIconsFolder(const std::string& path);

  // Queues the job: null is ignored, a job of the same player and direction as one already queued is
  // dropped, an upload goes to the front and a download to the back.
  void SyncImageWithServer(const SyncJob* job);
  const std::deque<SyncJob>& jobs() const { return jobs_; }

  void Start() override;

 private:
  engine::Routine CheckJobQueue();
  engine::Routine DownloadImageInternal(std::string serverIcon, std::string localFilePath);
  engine::Routine UploadImageInternal(int64_t uid, std::string localFilePath);

  std::deque<SyncJob> jobs_;
};
