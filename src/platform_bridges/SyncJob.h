#pragma once
// One head-image transfer: a download of a player's image into a local file, or an upload of a local file.
#include <cstdint>
#include <string>

struct SyncJob {
  int64_t uid = 0;
  bool download = false;
  std::string serverIcon;  // the image's name on the server (downloads)
  std::string localFilePath;

  // "Download:uid:serverIcon:localFilePath" or "Upload:...".
  std::string ToString() const;
};
