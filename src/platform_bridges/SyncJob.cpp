#include "platform_bridges/SyncJob.h"

std::string SyncJob::ToString() const {
  return std::string(download ? "Download" : "Upload") + ":" + std::to_string(uid) + ":" + serverIcon + ":" +
         localFilePath;
}
