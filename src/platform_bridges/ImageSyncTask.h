#pragma once
// The scripts' head-image requests: each becomes a job delivered to the worker on the object "Main";
// without "Main" the job is dropped.
#include <cstdint>
#include <string>

#include "platform_bridges/SyncJob.h"

class ImageSyncTask {
 public:
  static constexpr const char* kWorkerObject = "Main";

  // Nothing when either text is empty.
  static void DownloadImage(int64_t uid, const std::string& serverIcon, const std::string& localFilePath);
  // Nothing for an empty path.
  static void UploadImage(int64_t uid, const std::string& localFilePath);
  static void PostJob(const SyncJob& job);
};
