#include "bundle_update/BSDiffPatch.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include "CodecTestUtil.h"

using codectest::Bytes;
using Vantor::BSDiffPatch;

namespace {

struct Triple {
  int64_t x, y, z;
};

void PutOfftin(Bytes& out, int64_t v) {
  uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(magnitude >> (8 * i)));
  if (v < 0) out.back() |= 0x80;
}

Bytes Bzip2(const Bytes& data) {
  Bytes out(data.size() + data.size() / 100 + 700);
  unsigned size = static_cast<unsigned>(out.size());
  char empty = 0;  // the library refuses a null source even for no bytes
  char* src = data.empty() ? &empty : const_cast<char*>(reinterpret_cast<const char*>(data.data()));
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size, src,
                                     static_cast<unsigned>(data.size()), 9, 0, 0),
            BZ_OK);
  out.resize(size);
  return out;
}

// A patch in the format bsdiff writes, from explicit control triples and block contents.
struct PatchParts {
  Bytes control, diff, extra;
  int64_t newSize;
};

PatchParts Parts(const std::vector<Triple>& triples, const Bytes& diff, const Bytes& extra, int64_t newSize) {
  Bytes control;
  for (const Triple& t : triples) {
    PutOfftin(control, t.x);
    PutOfftin(control, t.y);
    PutOfftin(control, t.z);
  }
  return {Bzip2(control), Bzip2(diff), Bzip2(extra), newSize};
}

Bytes Assemble(const PatchParts& p) {
  Bytes out = {'B', 'S', 'D', 'I', 'F', 'F', '4', '0'};
  PutOfftin(out, static_cast<int64_t>(p.control.size()));
  PutOfftin(out, static_cast<int64_t>(p.diff.size()));
  PutOfftin(out, p.newSize);
  for (const Bytes* block : {&p.control, &p.diff, &p.extra}) out.insert(out.end(), block->begin(), block->end());
  return out;
}

class BSDiffPatchTest : public ::testing::Test {
 protected:
  void TearDown() override { BSDiffPatch::SetMaxNewSize(BSDiffPatch::kDefaultMaxNewSize); }

  // Applies patch to old with our patcher; the result and error of the call.
  bool Apply(const Bytes& old, const Bytes& patch, Bytes* result, std::string* error) {
    codectest::WriteFile(dir_ / "old", old);
    codectest::WriteFile(dir_ / "patch", patch);
    bool ok = BSDiffPatch::Apply(dir_ / "old", dir_ / "patch", dir_ / "new", error);
    *result = codectest::ReadFile(dir_ / "new");
    return ok;
  }

  // A patch that must be refused: the error, with no new file and no temporary left behind.
  std::string Refused(const Bytes& old, const Bytes& patch) {
    Bytes result;
    std::string error;
    EXPECT_FALSE(Apply(old, patch, &result, &error));
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"old", "patch"}));
    return error;
  }

  Bytes Bspatch(const Bytes& old, const Bytes& patch) {
    codectest::WriteFile(dir_ / "peer-old", old);
    codectest::WriteFile(dir_ / "peer-patch", patch);
    EXPECT_EQ(codectest::Run("bspatch " + dir_ / "peer-old" + " " + dir_ / "peer-new" + " " + dir_ / "peer-patch"), 0);
    Bytes out = codectest::ReadFile(dir_ / "peer-new");
    for (const char* name : {"peer-old", "peer-new", "peer-patch"}) std::filesystem::remove(dir_ / name);
    return out;
  }

  codectest::ScratchDir dir_;
};

TEST_F(BSDiffPatchTest, ReadOfftinIsSignMagnitude) {
  const std::pair<Bytes, int64_t> cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{1, 0, 0, 0, 0, 0, 0, 0}, 1},
      {{1, 0, 0, 0, 0, 0, 0, 0x80}, -1},
      {{0, 0, 0, 0, 0, 0, 0, 0x80}, 0},
      {{0x34, 0x12, 0, 0, 0, 0, 0, 0}, 0x1234},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, INT64_MAX},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -INT64_MAX},
  };
  for (const auto& [bytes, value] : cases) {
    Bytes padded = {9, 9};
    padded.insert(padded.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(BSDiffPatch::ReadOfftin(padded.data(), 2), value);
  }
}

TEST_F(BSDiffPatchTest, MatchesBspatchOnPatchesFromBsdiff) {
  if (!codectest::HaveTool("bsdiff") || !codectest::HaveTool("bspatch")) GTEST_SKIP() << "bsdiff is not installed";
  Bytes base = codectest::MixedData(150000, 21);
  Bytes large = codectest::MixedData(2600000, 22);  // several 1 MiB pieces
  struct Case {
    const char* name;
    Bytes old, fresh;
  } cases[] = {
      {"edited", base, codectest::Edited(base, 1)},
      {"edited large", large, codectest::Edited(large, 2)},
      {"unrelated", base, codectest::MixedData(120000, 99)},
      {"one byte old", {7}, base},
      {"one byte new", base, {7}},
  };  // the peer's bsdiff cannot read empty files: the crafted cases below cover those
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    codectest::WriteFile(dir_ / "a", c.old);
    codectest::WriteFile(dir_ / "b", c.fresh);
    ASSERT_EQ(codectest::Run("bsdiff " + dir_ / "a" + " " + dir_ / "b" + " " + dir_ / "ab.patch"), 0);
    Bytes patch = codectest::ReadFile(dir_ / "ab.patch");
    for (const char* name : {"a", "b", "ab.patch"}) std::filesystem::remove(dir_ / name);

    Bytes ours;
    std::string error;
    EXPECT_TRUE(Apply(c.old, patch, &ours, &error)) << error;
    EXPECT_EQ(ours, Bspatch(c.old, patch));
    EXPECT_EQ(ours, c.fresh);
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"new", "old", "patch"}));
    std::filesystem::remove(dir_ / "new");
  }
}

TEST_F(BSDiffPatchTest, CraftedPatchesMatchBspatch) {
  Bytes old = codectest::MixedData(3000, 31);
  Bytes bigOld = codectest::MixedData(2500000, 32);
  Bytes bigDiff = codectest::MixedData(2600000, 33);
  struct Case {
    const char* name;
    Bytes old;
    PatchParts parts;
  } cases[] = {
      {"new size 0 reads no triple", old, {Bytes{1, 2, 3}, {}, {}, 0}},
      {"diff past the end of old", old, Parts({{1000, 0, 1500}, {800, 0, 0}}, Bytes(1800, 7), {}, 1800)},
      {"moves back and forth", old, Parts({{10, 5, 100}, {10, 5, -100}, {10, 0, 0}}, Bytes(30, 1), Bytes(10, 2), 40)},
      {"runs over 1 MiB pieces", bigOld, Parts({{2600000, 300000, -2000000}}, bigDiff, Bytes(300000, 9), 2900000)},
      {"empty old", {}, Parts({{4, 2, 0}}, Bytes{1, 2, 3, 4}, Bytes{5, 6}, 6)},
      {"both empty", {}, Parts({}, {}, {}, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes patch = Assemble(c.parts);
    Bytes ours;
    std::string error;
    EXPECT_TRUE(Apply(c.old, patch, &ours, &error)) << error;
    EXPECT_EQ(ours.size(), static_cast<size_t>(c.parts.newSize));
    if (codectest::HaveTool("bspatch")) {
      EXPECT_EQ(ours, Bspatch(c.old, patch));
    }
  }

  // The first case by hand: diff bytes add to old bytes, the part past the end of old is taken as it is.
  Bytes ours;
  std::string error;
  ASSERT_TRUE(Apply(old, Assemble(Parts({{1000, 0, 1500}, {800, 0, 0}}, Bytes(1800, 7), {}, 1800)), &ours, &error));
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(ours[i], static_cast<uint8_t>(old[i] + 7)) << i;
  for (size_t i = 1000; i < 1800; ++i) ASSERT_EQ(ours[i], i < 1500 ? static_cast<uint8_t>(old[i + 1500] + 7) : 7) << i;
}

TEST_F(BSDiffPatchTest, BadHeadersAreCorrupt) {
  Bytes old = codectest::MixedData(1000, 41);
  Bytes good = Assemble(Parts({{10, 0, 0}}, Bytes(10, 1), {}, 10));
  auto withField = [&](size_t offset, int64_t value) {
    Bytes p = good;
    Bytes field;
    PutOfftin(field, value);
    std::copy(field.begin(), field.end(), p.begin() + static_cast<std::ptrdiff_t>(offset));
    return p;
  };
  Bytes badSignature = good;
  badSignature[7] = '1';
  struct Case {
    const char* name;
    Bytes patch;
  } cases[] = {
      {"empty file", {}},
      {"shorter than the header", Bytes(good.begin(), good.begin() + 31)},
      {"signature", badSignature},
      {"negative control length", withField(8, -1)},
      {"negative diff length", withField(16, -1)},
      {"negative new size", withField(24, -10)},
      {"control length past the end", withField(8, static_cast<int64_t>(good.size()))},
      {"diff length past the end", withField(16, static_cast<int64_t>(good.size()))},
      {"lengths overflow", withField(16, INT64_MAX)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refused(old, c.patch), "Corrupt patch.");
  }
}

TEST_F(BSDiffPatchTest, ControlValuesOutOfRangeAreCorrupt) {
  Bytes old = codectest::MixedData(1000, 51);
  struct Case {
    const char* name;
    std::vector<Triple> triples;
  } cases[] = {
      {"negative diff length", {{-1, 10, 0}}},
      {"negative extra length", {{5, -1, 0}}},
      {"diff past the new size", {{11, 0, 0}}},
      {"extra past the new size", {{5, 6, 0}}},
      {"diff and extra together past the new size", {{6, 5, 0}}},
      {"old position before the start", {{5, 0, -6}, {5, 0, 0}}},
      {"old position past the end", {{5, 0, 1000}, {5, 0, 0}}},
      {"old position overflows", {{0, 0, INT64_MAX}, {0, 0, INT64_MAX}, {10, 0, 0}}},
      {"later triple past the new size", {{4, 4, 0}, {3, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refused(old, Assemble(Parts(c.triples, Bytes(20, 1), Bytes(20, 2), 10))), "Corrupt patch.");
  }

  // Refused patches leave an existing file of the new name as it was.
  codectest::WriteFile(dir_ / "new", {4, 5, 6});
  Bytes result;
  std::string error;
  EXPECT_FALSE(Apply(old, Assemble(Parts({{4, 4, 0}, {3, 0, 0}}, Bytes(20, 1), Bytes(20, 2), 10)), &result, &error));
  EXPECT_EQ(result, (Bytes{4, 5, 6}));
}

TEST_F(BSDiffPatchTest, DamagedBlocksFail) {
  Bytes old = codectest::MixedData(100000, 61);
  PatchParts parts = Parts({{50000, 20000, 0}}, codectest::MixedData(50000, 62), codectest::MixedData(20000, 63), 70000);

  PatchParts shortControl = parts;
  shortControl.control.resize(shortControl.control.size() / 2);
  EXPECT_EQ(Refused(old, Assemble(shortControl)), "Corrupt patch. The control block ends early.");

  PatchParts damagedDiff = parts;
  std::fill(damagedDiff.diff.begin() + 40, damagedDiff.diff.begin() + 200, 0x55);
  EXPECT_EQ(Refused(old, Assemble(damagedDiff)), "Corrupt patch. The diff block is damaged.");

  Bytes cut = Assemble(parts);
  cut.resize(cut.size() - parts.extra.size() / 2);
  EXPECT_EQ(Refused(old, cut), "Corrupt patch. The extra block ends early.");

  PatchParts shortExtra = Parts({{50000, 20000, 0}}, Bytes(50000, 0), Bytes(19999, 1), 70000);
  EXPECT_EQ(Refused(old, Assemble(shortExtra)), "Corrupt patch. The extra block ends early.");
}

TEST_F(BSDiffPatchTest, NewSizeOverTheLimitIsRefusedUpFront) {
  BSDiffPatch::SetMaxNewSize(1000);
  Bytes old(10, 0);
  std::string error = Refused(old, Assemble(Parts({{1001, 0, 0}}, Bytes(1001, 1), {}, 1001)));
  EXPECT_NE(error.find("over the limit of 1000 bytes"), std::string::npos) << error;

  Bytes result;
  EXPECT_TRUE(Apply(old, Assemble(Parts({{1000, 0, 0}}, Bytes(1000, 1), {}, 1000)), &result, &error)) << error;
  EXPECT_EQ(result.size(), 1000u);
}

TEST_F(BSDiffPatchTest, UnusableFilesFailWithoutOutput) {
  Bytes patch = Assemble(Parts({{3, 0, 0}}, Bytes{1, 1, 1}, {}, 3));
  codectest::WriteFile(dir_ / "patch", patch);
  std::string error;
  EXPECT_FALSE(BSDiffPatch::Apply(dir_ / "absent", dir_ / "patch", dir_ / "new", &error));
  EXPECT_NE(error.find("absent"), std::string::npos) << error;
  EXPECT_FALSE(BSDiffPatch::Apply(dir_ / "patch", dir_ / "absent-patch", dir_ / "new", &error));
  EXPECT_NE(error.find("absent-patch"), std::string::npos) << error;

  std::filesystem::create_directory(dir_ / "folder");
  EXPECT_FALSE(BSDiffPatch::Apply(dir_ / "patch", dir_ / "folder", dir_ / "new", &error));
  EXPECT_EQ(error, "Patch stream must be seekable.");
  EXPECT_FALSE(BSDiffPatch::Apply(dir_ / "patch", dir_ / "patch", dir_ / "missing-folder/new", &error));
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"folder", "patch"}));
}

}  // namespace
