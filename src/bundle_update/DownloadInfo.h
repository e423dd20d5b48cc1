#pragma once
// The update's decision for one bundle: keep, copy from the package, patch, or download whole.
#include <cstdint>
#include <optional>
#include <string>

#include "bundle_update/MyManifest.h"

namespace Vantor::AssetsRes {

class DownloadInfo {
 public:
  enum class Type : uint8_t {
    Unkown = 0,
    Decompress = 1,           // copy the packaged copy, which already has the wanted hash
    DecompressThenPatch = 2,  // copy the packaged copy, then patch it
    Patch = 3,                // patch the local copy
    Download = 4,             // fetch the whole bundle
  };

  MyManifest::Item item;
  Type type = Type::Unkown;
  std::optional<std::string> currentHash;  // the local copy's hash as the local manifest lists it
  std::optional<std::string> inpackHash;   // the packaged copy's hash
  uint32_t estimatedSize = 0;              // kilobytes this decision will transfer

  // A whole download of the item (the downloaded full manifest "manifest2").
  explicit DownloadInfo(MyManifest::Item item);
  // The decision rule against the remote manifest's patch list. A hash unfit for a path or URL is
  // logged and treated as absent.
  DownloadInfo(const MyManifest& remote, MyManifest::Item item, std::optional<std::string> currentHash);
};

}  // namespace Vantor::AssetsRes
