/*
 * Decides how one bundle gets to the wanted hash and how many kilobytes that transfers. Both known
 * hashes first pass the name rule; then the local copy is considered before the packaged one, and
 * a whole download remains when neither gives a patch or an exact copy.
 */
#include "bundle_update/DownloadInfo.h"

#include <utility>

#include "foundation/Logger.h"
#include "resources/NameRule.h"
#include "resources/ResManager.h"

namespace Vantor::AssetsRes {

namespace {

// Hashes name the patch on the content network and its local file, so they pass the name rule first.
std::optional<std::string> UsableHash(std::optional<std::string> hash, const std::string& bundle, const char* what) {
  if (!hash || hash->empty()) return std::nullopt;
  if (!IsSafeResourceName(*hash)) {
    Logger::LogError(std::string("Ignored the ") + what + " hash of " + PrintableName(bundle) +
                     ", unfit for a path: " + PrintableName(*hash));
    return std::nullopt;
  }
  return hash;
}

}  // namespace

DownloadInfo::DownloadInfo(MyManifest::Item it) : item(std::move(it)), type(Type::Download) {
  estimatedSize = item.size;
}

DownloadInfo::DownloadInfo(const MyManifest& remote, MyManifest::Item it, std::optional<std::string> current)
    : item(std::move(it)) {
  currentHash = UsableHash(std::move(current), item.bundle, "local");
  inpackHash = UsableHash(ResManager::GetInpackHash(item.bundle), item.bundle, "packaged");
  if (currentHash) {
    estimatedSize = remote.GetPatch(*currentHash);
    // A size of 0 means the remote manifest lists no patch from this hash. The type then stays
    // Unkown and ends as a whole download; the packaged copy is not tried once a local hash
    // exists.
    if (estimatedSize != 0) type = Type::Patch;
  } else if (inpackHash) {
    if (inpackHash == item.hash) {
      type = Type::Decompress;
      estimatedSize = 0;
    } else {
      estimatedSize = remote.GetPatch(*inpackHash);
      if (estimatedSize != 0) type = Type::DecompressThenPatch;
    }
  }
  if (type == Type::Unkown) {
    type = Type::Download;
    estimatedSize = item.size;
  }
}

}  // namespace Vantor::AssetsRes
