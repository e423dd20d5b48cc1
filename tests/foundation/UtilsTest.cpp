/*
 * Checks a set of independent static helpers: version comparison, typed reads from a list of
 * std::any, writing and copying files, calls through the Java bridge, and swapping. The file test
 * works in a temporary directory that it removes, and the bridge test puts the default handlers
 * back at its end because registrations are shared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/log/LogCapture.h"
#include "foundation/Utils.h"
#include "support/ClientLog.h"

using Vantor::Utils;

TEST(Utils, VersionComparison) {
  // Segments are compared as numbers, so 1.10 beats 1.9. Where one version is longer, the common
  // segments decide: 1.2 and 1.2.5 each count as larger or equal to the other. Text that is not a
  // version gives false.
  struct Case {
    const char* a;
    const char* b;
    bool larger;
  } cases[] = {
      {"1.10", "1.9", true}, {"1.2", "1.3", false}, {"1.2", "1.2.5", true},
      {"1.2.5", "1.2", true}, {"2", "1.99", true}, {"1.x", "1.0", false},
      {"", "1.0", false},     {"1..2", "1", false},
  };
  engine::LogCapture log;
  for (const Case& c : cases) EXPECT_EQ(Utils::IsLargerOrEqual(c.a, c.b), c.larger) << c.a << " vs " << c.b;
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count(engine::LogType::Error), 3u);  // the three non-versions
  EXPECT_FALSE(Utils::IsVersion(""));
  EXPECT_EQ(*Utils::GetVersionSegments("3.14.0"), (std::vector<int32_t>{3, 14, 0}));
}

TEST(Utils, FetchDefaultsEmptyEntriesAndTypes) {
  std::vector<std::any> args{std::any(std::string("a")), std::any(), std::any(7)};
  EXPECT_EQ(Utils::Fetch<std::string>(&args, 0, "d"), "a");
  // The default is for an index outside the list or a missing list. An entry that exists but is
  // empty gives an empty string instead of "d".
  EXPECT_EQ(Utils::Fetch<std::string>(&args, 1, "d"), "");  // empty entry: none
  EXPECT_EQ(Utils::Fetch<int>(&args, 2, 0), 7);
  EXPECT_EQ(Utils::Fetch<int>(&args, 3, -1), -1);
  EXPECT_EQ(Utils::Fetch<int>(&args, -1, -2), -2);  // a negative index is outside the list too
  EXPECT_EQ(Utils::Fetch<int>(nullptr, 0, 5), 5);
  // Entry 0 holds a string, and a wrong type is thrown to the caller rather than replaced by the
  // default.
  EXPECT_THROW(Utils::Fetch<int>(&args, 0, 0), std::bad_any_cast);
}

TEST(Utils, SaveByteArrayAndCopyFile) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  const auto dir = std::filesystem::temp_directory_path() / ("vantor_utils_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string a = (dir / "a.bin").string();
  const std::string b = (dir / "b.bin").string();
  std::vector<uint8_t> bytes{1, 2, 0, 3};
  Utils::SaveByteArray(&bytes, a);
  Utils::SaveByteArray(nullptr, b);  // nothing for none
  EXPECT_FALSE(std::filesystem::exists(b));
  Utils::CopyFile(a, b);
  // Gives the source new content, so a second copy that overwrote the target would leave a single
  // 9 there and fail the comparison.
  std::vector<uint8_t> other{9};
  Utils::SaveByteArray(&other, a);
  Utils::CopyFile(a, b);  // the target exists: untouched
  std::ifstream in(b, std::ios::binary);
  std::vector<uint8_t> read((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(Utils::IsSame(read, bytes));
  // The parent directory does not exist, and the helper reports that instead of creating it.
  EXPECT_THROW(Utils::SaveByteArray(&bytes, (dir / "missing" / "x").string()), std::system_error);
  std::filesystem::remove_all(dir);
}

TEST(Utils, AndroidApiRoutesToTheBridgeAndFailuresReachTheCaller) {
  engine::JavaBridge::Register("com.test.Thing", "Answer", [](const engine::JavaArgs&) {
    return engine::JavaValue(std::string("yes"));
  });
  EXPECT_EQ(Utils::ExecutionAndroidApi<std::string>("com.test.Thing", "Answer"), "yes");
  EXPECT_THROW(Utils::ExecutionAndroidApi("com.test.Missing", "Nope"), engine::JavaException);
  engine::JavaBridge::ResetToDefaults();
}

TEST(Utils, SwapVariablesAndListEntries) {
  int x = 1, y = 2;
  Utils::Swap(x, y);
  EXPECT_EQ(x, 2);
  std::vector<int> v{1, 2, 3};
  Utils::Swap(v, 0, 2);
  EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
}
