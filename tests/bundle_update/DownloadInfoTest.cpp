/*
 * Checks how DownloadInfo picks the way to bring one bundle up to date and which size it estimates
 * for that. The fixture installs an in-package manifest and a remote manifest with patch entries,
 * then Decide() builds the decision for an item whose wanted hash is "NEW". A usable local hash is
 * weighed first, then the packaged one, and a whole download is what remains.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "bundle_update/DownloadInfo.h"
#include "engine/io/Application.h"
#include "engine/log/LogCapture.h"
#include "resources/AB.h"
#include "resources/FullManifest.h"
#include "resources/ResManager.h"
#include "support/ClientLog.h"
#include "support/LoopbackHttpServer.h"

using Vantor::AssetsRes::DownloadInfo;
using Vantor::AssetsRes::FullManifest;
using Type = DownloadInfo::Type;

namespace {

class DownloadInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir_.path()));
    ResManager::ResetForTests();
    auto inpack = std::make_shared<FullManifest>();
    // "packed" carries an older hash that has a patch, "same" already carries the wanted hash, and
    // "plain" is left out so that it has no packaged copy.
    for (auto [bundle, hash] : {std::pair{"packed", "INPACK"}, std::pair{"same", "NEW"}}) {
      auto record = std::make_shared<AB>();
      record->bundle = bundle;
      record->hash = hash;
      inpack->AddAB(record);
    }
    ResManager::SetInpackManifest(inpack);
    // The list pairs a source hash with a size: "OLD|40" offers a patch of size 40 to a copy whose
    // hash is OLD.
    remote_ = MyManifest::ReadFromString("P: OLD|40|INPACK|25|ZERO|0=");
    ASSERT_NE(remote_, nullptr);
  }
  void TearDown() override { ResManager::ResetForTests(); }

  // 900 is the size of the whole bundle, so an estimate of 900 means neither a patch nor the
  // packaged copy was used.
  DownloadInfo Decide(const std::string& bundle, std::optional<std::string> current) {
    MyManifest::Item item(bundle, 3, 900);
    item.hash = "NEW";
    return DownloadInfo(*remote_, item, std::move(current));
  }

  vtest::ScratchDir dir_;
  std::unique_ptr<MyManifest> remote_;
};

TEST_F(DownloadInfoTest, DecisionRule) {
  struct Case {
    const char* name;
    const char* bundle;
    std::optional<std::string> current;
    Type type;
    uint32_t size;
  } cases[] = {
      {"local copy with a patch", "plain", "OLD", Type::Patch, 40},
      {"a patch listed with size 0 still counts", "plain", "ZERO", Type::Patch, 1},
      // The packaged copy is not considered once a local copy exists.
      {"local copy without a patch", "packed", "GONE", Type::Download, 900},
      {"packaged copy already current", "same", std::nullopt, Type::Decompress, 0},
      {"packaged copy with a patch", "packed", std::nullopt, Type::DecompressThenPatch, 25},
      {"empty local hash reads as none", "packed", "", Type::DecompressThenPatch, 25},
      {"nothing to start from", "plain", std::nullopt, Type::Download, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadInfo info = Decide(c.bundle, c.current);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.estimatedSize, c.size);
    EXPECT_EQ(info.item.bundle, c.bundle);
  }
  DownloadInfo packed = Decide("packed", std::nullopt);
  EXPECT_EQ(packed.inpackHash, "INPACK");
  EXPECT_EQ(packed.currentHash, std::nullopt);

  // Built from an item alone, with no manifest to search, the decision is a download of the item's
  // own size.
  DownloadInfo whole(MyManifest::Item("manifest2", 0, 7));
  EXPECT_EQ(whole.type, Type::Download);
  EXPECT_EQ(whole.estimatedSize, 7u);
  EXPECT_EQ(whole.inpackHash, std::nullopt);
}

TEST_F(DownloadInfoTest, HashesUnfitForAPathAreIgnoredWithALogLine) {
  engine::LogCapture log;
  // "plain" has no packaged copy, so once this hash is dropped only a whole download is left.
  DownloadInfo info = Decide("plain", "../../OLD");
  EXPECT_EQ(info.currentHash, std::nullopt);
  EXPECT_EQ(info.type, Type::Download);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("unfit for a path"));
}

}  // namespace
