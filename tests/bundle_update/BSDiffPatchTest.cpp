/*
 * Checks that bsdiff patches are applied byte for byte, both between files and between streams,
 * and that unusable ones are refused with the right error. Most patches are built here: Parts
 * compresses control triples and block contents, Assemble puts the header in front, and a test may
 * spoil either result before applying it. Where the bsdiff tools are installed their output serves
 * as a second opinion. The file cases share fixed names in one scratch folder, so leftovers matter
 * to the checks of its contents. The size limit outlives a call and is put back after each test.
 */
#include "bundle_update/BSDiffPatch.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <tuple>

#include "CodecTestUtil.h"
#include "bundle_update/MD5Hash.h"

using codectest::Bytes;
using Vantor::BSDiffPatch;

namespace {

// One control entry: x bytes of the diff block are added to old bytes, y bytes of the extra block
// follow, then the old position moves by z from where the diff part ended. With {10, 5, 100}, {10,
// 5, -100}, {10, 0, 0} the diff parts start at old positions 0, 110 and 20, and the new file has
// 15 + 15 + 10 = 40 bytes.
struct Triple {
  int64_t x, y, z;
};

// Writes eight bytes, lowest first, as a magnitude with the sign in the top bit of the last byte,
// not as two's complement: -10 becomes 0A, six zero bytes, 80. The negation is done unsigned
// because negating INT64_MIN as a signed value would overflow.
void PutOfftin(Bytes& out, int64_t v) {
  uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(magnitude >> (8 * i)));
  if (v < 0) out.back() |= 0x80;
}

Bytes Bzip2(const Bytes& data) {
  // Data that does not compress comes out slightly larger than it went in, so the buffer gets 1%
  // and 700 bytes on top; empty input still gets 700 bytes for the stream's own framing.
  Bytes out(data.size() + data.size() / 100 + 700);
  unsigned size = static_cast<unsigned>(out.size());
  char empty = 0;  // the library refuses a null source even for no bytes
  char* src = data.empty() ? &empty : const_cast<char*>(reinterpret_cast<const char*>(data.data()));
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size, src,
                                     static_cast<unsigned>(data.size()), 9, 0, 0),
            BZ_OK);
  // The call took size as the room available and left the length it really wrote there.
  out.resize(size);
  return out;
}

// A patch in the format bsdiff writes, from explicit control triples and block contents.
struct PatchParts {
  // The blocks are held compressed, so a test can cut or overwrite them as they would stand in the
  // file.
  Bytes control, diff, extra;
  // Goes into the header as given and is not derived from the triples, which lets a test make the
  // two disagree.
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

// The header is 32 bytes: the signature at 0, the compressed control length at 8, the compressed
// diff length at 16 and the new size at 24. The extra block has no length of its own; it is
// whatever follows the diff block, so cutting the end of a patch shortens only that block.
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
  // The limit is static state of BSDiffPatch, so a value set by one test would otherwise still
  // hold in the next.
  void TearDown() override { BSDiffPatch::SetMaxNewSize(BSDiffPatch::kDefaultMaxNewSize); }

  // Applies patch to old with our patcher; the result and error of the call.
  bool Apply(const Bytes& old, const Bytes& patch, Bytes* result, std::string* error) {
    // The names are fixed: a second call overwrites "old" and "patch", but a "new" from an earlier
    // call stays until the patcher replaces it or the test removes it.
    codectest::WriteFile(dir_ / "old", old);
    codectest::WriteFile(dir_ / "patch", patch);
    std::string digest;
    bool ok = BSDiffPatch::Apply(dir_ / "old", dir_ / "patch", dir_ / "new", error, 0, &digest);
    *result = codectest::ReadFile(dir_ / "new");
    // The digest taken while writing is the new file's.
    if (ok) EXPECT_EQ(digest, Vantor::MD5Hash::ComputeBytes(*result));
    return ok;
  }

  // A patch that must be refused: the error, with no new file and no temporary left behind.
  std::string Refused(const Bytes& old, const Bytes& patch) {
    Bytes result;
    std::string error;
    EXPECT_FALSE(Apply(old, patch, &result, &error));
    // The comparison is exact, so this helper needs a folder without other files; after a
    // successful Apply the "new" it left has to be removed first.
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"old", "patch"}));
    return error;
  }

  // Works on names of its own, so that "old", "patch" and "new" of the call being compared stay
  // untouched, and removes them again for the sake of the exact folder checks.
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
  // A magnitude of zero with the sign bit set still reads as 0, and all bits set gives -INT64_MAX;
  // INT64_MIN has no encoding in this form.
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
    // The two leading bytes show that the offset is honoured: a read from index 0 would take in
    // the nines and give another value.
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
    // The inputs go away before Apply runs, since the folder is expected to hold just "new", "old"
    // and "patch" afterwards.
    for (const char* name : {"a", "b", "ab.patch"}) std::filesystem::remove(dir_ / name);

    Bytes ours;
    std::string error;
    EXPECT_TRUE(Apply(c.old, patch, &ours, &error)) << error;
    // Agreeing with bspatch shows the same reading of the format, and agreeing with the fresh
    // bytes shows that the patch does what it was made for.
    EXPECT_EQ(ours, Bspatch(c.old, patch));
    EXPECT_EQ(ours, c.fresh);
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"new", "old", "patch"}));
    std::filesystem::remove(dir_ / "new");
  }
}

TEST_F(BSDiffPatchTest, CraftedPatchesMatchBspatch) {
  Bytes old = codectest::MixedData(3000, 31);
  Bytes bigOld = codectest::MixedData(2500000, 32);
  // 100000 bytes longer than bigOld, so the one diff part in that case both spans several pieces
  // and runs past the end of old. With 300000 extra bytes the new size is 2900000.
  Bytes bigDiff = codectest::MixedData(2600000, 33);
  // The control block of the first case is three raw bytes, not bzip2 data. Applying it succeeds
  // only because a new size of 0 means that no triple has to be read.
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
    // Without the tool only the size is checked in this loop; the bytes of the "diff past the end
    // of old" case are worked out separately below.
    if (codectest::HaveTool("bspatch")) {
      EXPECT_EQ(ours, Bspatch(c.old, patch));
    }
  }

  // The first case by hand: diff bytes add to old bytes, the part past the end of old is taken as it is.
  Bytes ours;
  std::string error;
  ASSERT_TRUE(Apply(old, Assemble(Parts({{1000, 0, 1500}, {800, 0, 0}}, Bytes(1800, 7), {}, 1800)), &ours, &error));
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(ours[i], static_cast<uint8_t>(old[i] + 7)) << i;
  // After its 1000 bytes the first triple moves the old position from 1000 to 2500, so new byte i
  // comes from old byte i + 1500. Old ends at 3000, which new index 1500 would reach; the
  // remaining 300 bytes are the bare diff value 7.
  for (size_t i = 1000; i < 1800; ++i) ASSERT_EQ(ours[i], i < 1500 ? static_cast<uint8_t>(old[i + 1500] + 7) : 7) << i;
}

TEST_F(BSDiffPatchTest, BadHeadersAreCorrupt) {
  Bytes old = codectest::MixedData(1000, 41);
  Bytes good = Assemble(Parts({{10, 0, 0}}, Bytes(10, 1), {}, 10));
  // Overwrites one eight-byte header field in a copy of the good patch, so each case built with it
  // differs from a valid patch in that field alone.
  auto withField = [&](size_t offset, int64_t value) {
    Bytes p = good;
    Bytes field;
    PutOfftin(field, value);
    std::copy(field.begin(), field.end(), p.begin() + static_cast<std::ptrdiff_t>(offset));
    return p;
  };
  Bytes badSignature = good;
  badSignature[7] = '1';
  // 31 bytes is one short of a full header. A block length equal to the whole file is too large
  // because the 32 header bytes come on top. With INT64_MAX the sum of header and block lengths
  // does not fit in int64_t, so the bounds have to hold without forming that sum.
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
  // The new size is 10 in these cases while diff and extra have 20 bytes each, so it is the
  // control values that fail and not a short block. {-1, 10, 0} and {5, -1, 0} add up to 9 and 4,
  // within the size, so a check of the sum alone would let them through; {6, 5, 0} fits part by
  // part and fails only as 11.
  struct Case {
    const char* name;
    // The bad old positions are followed by another triple that would start there: 5 - 6 = -1 and
    // 5 + 1000 = 1005 against 1000 old bytes. A diff part may run past the end of old, as the
    // crafted patches show, but it may not start beyond it.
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
  // The first triple is valid and yields 8 of the 10 bytes; the second asks for 3 more and fails.
  // The old content survives only if those 8 bytes did not go straight into "new".
  EXPECT_FALSE(Apply(old, Assemble(Parts({{4, 4, 0}, {3, 0, 0}}, Bytes(20, 1), Bytes(20, 2), 10)), &result, &error));
  EXPECT_EQ(result, (Bytes{4, 5, 6}));
}

TEST_F(BSDiffPatchTest, DamagedBlocksFail) {
  Bytes old = codectest::MixedData(100000, 61);
  PatchParts parts = Parts({{50000, 20000, 0}}, codectest::MixedData(50000, 62), codectest::MixedData(20000, 63), 70000);

  PatchParts shortControl = parts;
  // Assemble takes the lengths from the blocks as they are now, so the header agrees with the
  // halved block and the failure comes from the bzip2 data inside it.
  shortControl.control.resize(shortControl.control.size() / 2);
  EXPECT_EQ(Refused(old, Assemble(shortControl)), "Corrupt patch. The control block ends early.");

  PatchParts damagedDiff = parts;
  // The first 40 bytes are kept, so the block still begins like a bzip2 stream and its length
  // still matches the header; only the decompression can notice the change.
  std::fill(damagedDiff.diff.begin() + 40, damagedDiff.diff.begin() + 200, 0x55);
  EXPECT_EQ(Refused(old, Assemble(damagedDiff)), "Corrupt patch. The diff block is damaged.");

  Bytes cut = Assemble(parts);
  cut.resize(cut.size() - parts.extra.size() / 2);
  EXPECT_EQ(Refused(old, cut), "Corrupt patch. The extra block ends early.");

  // Here the extra block is a complete bzip2 stream, but it unpacks to 19999 bytes where the
  // triple asks for 20000. One missing byte gives the same error as a block cut in the file.
  PatchParts shortExtra = Parts({{50000, 20000, 0}}, Bytes(50000, 0), Bytes(19999, 1), 70000);
  EXPECT_EQ(Refused(old, Assemble(shortExtra)), "Corrupt patch. The extra block ends early.");
}

TEST_F(BSDiffPatchTest, NewSizeOverTheLimitIsRefusedUpFront) {
  BSDiffPatch::SetMaxNewSize(1000);
  Bytes old(10, 0);
  // The limit itself is allowed: 1001 is refused here and 1000 passes below. The refusal has to be
  // tested first, because the successful call leaves a "new" behind.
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
  // The patch file doubles as the old file in these calls, since they fail before its content
  // could matter.
  EXPECT_FALSE(BSDiffPatch::Apply(dir_ / "patch", dir_ / "absent-patch", dir_ / "new", &error));
  EXPECT_NE(error.find("absent-patch"), std::string::npos) << error;

  std::filesystem::create_directory(dir_ / "folder");
  EXPECT_FALSE(BSDiffPatch::Apply(dir_ / "patch", dir_ / "folder", dir_ / "new", &error));
  EXPECT_EQ(error, "Patch stream must be seekable.");
  EXPECT_FALSE(BSDiffPatch::Apply(dir_ / "patch", dir_ / "patch", dir_ / "missing-folder/new", &error));
  // One look at the end covers the four failures: none of them left a new file or a temporary.
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"folder", "patch"}));
}

// ---- The stream form.

// Bytes in memory as a stream, with the abilities a case needs; reads give at most `piece` bytes each, and
// every stream made counts itself in `live` while it exists.
class MemoryStream : public Vantor::Stream {
 public:
  // The flags only decide what CanRead, CanSeek and CanWrite answer; Read, Write and Seek work
  // whatever they say, so it is up to the caller to ask first.
  struct Options {
    bool readable = true;
    bool seekable = true;
    bool writable = false;
    size_t piece = SIZE_MAX;
  };
  MemoryStream(Bytes bytes, Options options, int* live = nullptr)
      : bytes_(std::move(bytes)), options_(options), live_(live) {
    // Paired with the destructor, so the counter must outlive the stream. It is back at its start
    // value once the streams given to it are gone.
    if (live_) ++*live_;
  }
  ~MemoryStream() override {
    if (live_) --*live_;
  }
  bool CanRead() const override { return options_.readable; }
  bool CanSeek() const override { return options_.seekable; }
  bool CanWrite() const override { return options_.writable; }
  size_t Read(uint8_t* buffer, size_t count) override {
    // Seek may leave the position past the end, where the plain subtraction would wrap round to a
    // huge unsigned number.
    const size_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    // A short count is not the end of the data; only 0 is, for a nonzero count and piece. With 10
    // bytes and a piece of 3, a request for 4 gives 3 and the caller has to ask again.
    const size_t n = std::min({count, left, options_.piece});
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }
  void Write(const uint8_t* data, size_t count) override {
    // Writing past the end grows the data, and a gap left by a seek is filled with zeros; bytes
    // already there are overwritten in place.
    if (bytes_.size() < position_ + count) bytes_.resize(position_ + count);
    if (count > 0) std::memcpy(bytes_.data() + position_, data, count);
    position_ += count;
  }
  int64_t Length() const override { return static_cast<int64_t>(bytes_.size()); }
  int64_t Position() const override { return static_cast<int64_t>(position_); }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    const int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? Position() : Length();
    // Thrown before the position changes, so a failed seek leaves the stream where it was.
    if (base + offset < 0) throw std::out_of_range("before the start");
    position_ = static_cast<size_t>(base + offset);
    return Position();
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  Options options_;
  int* live_;
  size_t position_ = 0;
};

MemoryStream::Options Writable() {
  MemoryStream::Options o;
  o.readable = false;
  o.writable = true;
  return o;
}

// The stream form over memory: the new bytes, and how often the patch was opened.
struct StreamRun {
  Bytes out;
  // Adds up over several calls with the same StreamRun until the test resets it.
  int opened = 0;
  // Patch streams that exist at the moment; 0 after a call means that they were released, also
  // when the call threw.
  int live = 0;
};

void ApplyStreams(const Bytes& old, const Bytes& patch, StreamRun& run, MemoryStream::Options patchOptions = {}) {
  MemoryStream input(old, {});
  MemoryStream output({}, Writable());
  // Copies the output on the way out of the function, so a test can see what was written before an
  // exception. It is declared after output and is therefore destroyed before it.
  struct Flush {
    StreamRun& run;
    MemoryStream& output;
    ~Flush() { run.out = output.bytes(); }
  } flush{run, output};
  BSDiffPatch::Apply(
      &input,
      [&]() -> std::unique_ptr<Vantor::Stream> {
        ++run.opened;
        // A new stream for each opening, starting at position 0 with its own copy of the patch, so
        // reading one does not move another.
        return std::make_unique<MemoryStream>(patch, patchOptions, &run.live);
      },
      &output);
}

TEST_F(BSDiffPatchTest, StreamFormGivesThePathFormsBytes) {
  Bytes base = codectest::MixedData(150000, 71);
  Bytes large = codectest::MixedData(2600000, 72);
  std::vector<std::pair<std::string, std::pair<Bytes, Bytes>>> cases;  // name, old and patch
  if (codectest::HaveTool("bsdiff")) {
    for (const auto& [name, oldBytes, newBytes] : {std::tuple{"edited", base, codectest::Edited(base, 3)},
                                                   std::tuple{"edited large", large, codectest::Edited(large, 4)}}) {
      codectest::WriteFile(dir_ / "a", oldBytes);
      codectest::WriteFile(dir_ / "b", newBytes);
      ASSERT_EQ(codectest::Run("bsdiff " + dir_ / "a" + " " + dir_ / "b" + " " + dir_ / "ab.patch"), 0);
      cases.push_back({name, {oldBytes, codectest::ReadFile(dir_ / "ab.patch")}});
    }
  }
  // The second triple starts at old position 1000 + 148500 = 149500. Of its 800 bytes 500 still
  // meet old bytes and 300 lie past the end at 150000.
  cases.push_back(
      {"diff past the end of old", {base, Assemble(Parts({{1000, 0, 148500}, {800, 0, 0}}, Bytes(1800, 7), {}, 1800))}});
  cases.push_back({"moves back and forth",
                   {base, Assemble(Parts({{10, 5, 100}, {10, 5, -100}, {10, 0, 0}}, Bytes(30, 1), Bytes(10, 2), 40))}});
  cases.push_back({"empty old", {{}, Assemble(Parts({{4, 2, 0}}, Bytes{1, 2, 3, 4}, Bytes{5, 6}, 6))}});

  for (const auto& [name, input] : cases) {
    SCOPED_TRACE(name);
    const auto& [oldBytes, patch] = input;
    Bytes byPath;
    std::string error;
    ASSERT_TRUE(Apply(oldBytes, patch, &byPath, &error)) << error;
    if (codectest::HaveTool("bspatch")) EXPECT_EQ(byPath, Bspatch(oldBytes, patch));

    // Files as the download task opens them, and memory streams that give a few bytes per read.
    std::unique_ptr<Vantor::FileStream> oldFile = Vantor::FileStream::OpenRead(dir_ / "old");
    // The streams reuse the "old" and "patch" files that the Apply call above wrote, so that call
    // has to come first.
    std::unique_ptr<Vantor::FileStream> newFile = Vantor::FileStream::Create(dir_ / "streamed");
    ASSERT_TRUE(oldFile && newFile);
    int opened = 0;
    BSDiffPatch::Apply(
        oldFile.get(),
        [&]() -> std::unique_ptr<Vantor::Stream> {
          ++opened;
          return Vantor::FileStream::OpenRead(dir_ / "patch");
        },
        newFile.get());
    // Closes the file before it is read back, so that what was written is on disk.
    newFile.reset();
    EXPECT_EQ(codectest::ReadFile(dir_ / "streamed"), byPath);
    // A patch refused at its header is opened once; a full run opens it once more for each of the
    // three blocks.
    EXPECT_EQ(opened, 4);

    StreamRun run;
    MemoryStream::Options trickle;
    // Less than one eight-byte number, so even a single header field cannot be had in one read and
    // short reads have to be continued.
    trickle.piece = 7;
    ApplyStreams(oldBytes, patch, run, trickle);
    EXPECT_EQ(run.out, byPath);
    EXPECT_EQ(run.live, 0) << "every patch stream is closed";
    std::filesystem::remove(dir_ / "new");
  }
}

TEST_F(BSDiffPatchTest, StreamFormArgumentFailuresNameTheirParameter) {
  const Bytes patch = Assemble(Parts({{3, 0, 0}}, Bytes{1, 1, 1}, {}, 3));
  MemoryStream input(Bytes(10, 0), {});
  MemoryStream output({}, Writable());
  auto opener = [&](MemoryStream::Options options) {
    // The options are captured by copy because they are a parameter of the outer lambda and gone
    // when the opener is called; the patch outlives the openers and is captured by reference.
    return BSDiffPatch::PatchStreamOpener([&patch, options] { return std::make_unique<MemoryStream>(patch, options); });
  };
  MemoryStream::Options unreadable;
  unreadable.readable = false;
  MemoryStream::Options unseekable;
  unseekable.seekable = false;
  // With everything missing, the error must name the input, which fixes the order of the checks.
  // The last case passes the input stream as output because its default options make it not
  // writable.
  struct Case {
    const char* name;
    Vantor::Stream* input;
    BSDiffPatch::PatchStreamOpener open;
    Vantor::Stream* output;
    const char* param;
    const char* message;  // empty: the null-argument text
  } cases[] = {
      {"no input", nullptr, opener({}), &output, "input", ""},
      {"no opener", &input, nullptr, &output, "openPatchStream", ""},
      {"no output", &input, opener({}), nullptr, "output", ""},
      {"nothing at all: input first", nullptr, nullptr, nullptr, "input", ""},
      {"unreadable patch", &input, opener(unreadable), &output, "openPatchStream", "Patch stream must be readable."},
      {"opener gives none", &input, [] { return std::unique_ptr<Vantor::Stream>(); }, &output, "openPatchStream",
       "Patch stream must be readable."},
      {"unseekable patch", &input, opener(unseekable), &output, "openPatchStream", "Patch stream must be seekable."},
      {"output not writable", &input, opener({}), &input, "output", "Output stream must be writable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      BSDiffPatch::Apply(c.input, c.open, c.output);
      ADD_FAILURE() << "no failure";
    } catch (const BSDiffPatch::ArgumentError& e) {
      EXPECT_EQ(e.paramName(), c.param);
      if (*c.message) {
        EXPECT_STREQ(e.what(), c.message);
      } else {
        EXPECT_NE(dynamic_cast<const BSDiffPatch::ArgumentNullError*>(&e), nullptr);
      }
    }
  }
  // The output is shared by the cases, so this shows that no failed call wrote a byte to it.
  EXPECT_TRUE(output.bytes().empty());
}

TEST_F(BSDiffPatchTest, StreamFormCorruptAndTruncatedPatches) {
  const Bytes old = codectest::MixedData(1000, 81);
  Bytes badSignature = Assemble(Parts({{10, 0, 0}}, Bytes(10, 1), {}, 10));
  badSignature[0] = 'X';
  Bytes negative = Assemble(Parts({{10, 0, 0}}, Bytes(10, 1), {}, 10));
  // Byte 31 is the last of the new size field at 24; its top bit is the sign, which turns 10 into
  // -10.
  negative[31] |= 0x80;  // new size
  StreamRun run;
  EXPECT_THROW(ApplyStreams(old, badSignature, run), BSDiffPatch::InvalidPatchError);
  EXPECT_THROW(ApplyStreams(old, negative, run), BSDiffPatch::InvalidPatchError);
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(run.opened, 2) << "the header alone was read";
  // 20 bytes do not fill the header, so the stream form reports the end of the stream before it
  // judges the signature. The path form calls a short header corrupt instead.
  EXPECT_THROW(ApplyStreams(old, Bytes(badSignature.begin(), badSignature.begin() + 20), run),
               BSDiffPatch::EndOfStreamError);

  // A triple past the new size: the bytes of the earlier ones stay written.
  run = {};
  try {
    ApplyStreams(old, Assemble(Parts({{4, 4, 0}, {3, 0, 0}}, Bytes(20, 1), Bytes(20, 2), 10)), run);
    ADD_FAILURE() << "no failure";
  } catch (const BSDiffPatch::InvalidPatchError& e) {
    EXPECT_STREQ(e.what(), "Corrupt patch.");
  }
  // The 4 + 4 bytes of the first triple remain in the output: unlike the path form, which keeps an
  // existing file as it was, the stream form writes straight to its target.
  EXPECT_EQ(run.out.size(), 8u);
  EXPECT_EQ(run.live, 0);

  // Truncated blocks end the stream early; a damaged one is corrupt.
  PatchParts parts = Parts({{5000, 2000, 0}}, codectest::MixedData(5000, 82), codectest::MixedData(2000, 83), 7000);
  Bytes cut = Assemble(parts);
  cut.resize(cut.size() - parts.extra.size() / 2);
  EXPECT_THROW(ApplyStreams(old, cut, run), BSDiffPatch::EndOfStreamError);
  PatchParts shortControl = parts;
  shortControl.control.resize(shortControl.control.size() / 2);
  EXPECT_THROW(ApplyStreams(old, Assemble(shortControl), run), BSDiffPatch::EndOfStreamError);
  PatchParts damaged = parts;
  std::fill(damaged.diff.begin() + 40, damaged.diff.begin() + 200, 0x55);
  EXPECT_THROW(ApplyStreams(old, Assemble(damaged), run), BSDiffPatch::InvalidPatchError);

  // The limit is not bound to the path form; 101 bytes are refused here too.
  BSDiffPatch::SetMaxNewSize(100);
  EXPECT_THROW(ApplyStreams(old, Assemble(Parts({{101, 0, 0}}, Bytes(101, 1), {}, 101)), run),
               BSDiffPatch::InvalidPatchError);
}

TEST_F(BSDiffPatchTest, ReadExactlyReadsAsOftenAsNeededAndChecksItsArguments) {
  MemoryStream::Options trickle;
  trickle.piece = 3;
  MemoryStream stream(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, trickle);
  // Takes two reads, of 3 bytes and 1. The next call then continues at 5 and fills the buffer from
  // index 1, leaving index 0 alone.
  EXPECT_EQ(BSDiffPatch::ReadExactly(&stream, 4), (Bytes{1, 2, 3, 4}));
  Bytes buffer(6, 0);
  BSDiffPatch::ReadExactly(&stream, &buffer, 1, 5);
  EXPECT_EQ(buffer, (Bytes{0, 5, 6, 7, 8, 9}));
  EXPECT_EQ(BSDiffPatch::ReadExactly(&stream, 0), Bytes{});
  EXPECT_THROW(BSDiffPatch::ReadExactly(&stream, 2), BSDiffPatch::EndOfStreamError);  // one byte was left
  MemoryStream small(Bytes{1, 2, 3}, {});
  // The huge count must fail as an early end and not as a failed allocation, so the room for the
  // result cannot be reserved from the count up front.
  EXPECT_THROW(BSDiffPatch::ReadExactly(&small, INT64_MAX), BSDiffPatch::EndOfStreamError);

  // The buffer has 6 bytes. Offset 7 is refused even with nothing to read, and at offset 4 there
  // is room for 2, so it is the count of 3 that gets the blame.
  struct Case {
    const char* name;
    Vantor::Stream* stream;
    Bytes* buffer;
    int64_t offset, count;
    const char* param;
  } cases[] = {
      {"no stream", nullptr, &buffer, 0, 1, "stream"},
      {"no buffer", &stream, nullptr, 0, 1, "buffer"},
      {"negative offset", &stream, &buffer, -1, 1, "offset"},
      {"offset past the buffer", &stream, &buffer, 7, 0, "offset"},
      {"negative count", &stream, &buffer, 0, -1, "count"},
      {"count past the room left", &stream, &buffer, 4, 3, "count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      BSDiffPatch::ReadExactly(c.stream, c.buffer, c.offset, c.count);
      ADD_FAILURE() << "no failure";
    } catch (const BSDiffPatch::ArgumentError& e) {
      EXPECT_EQ(e.paramName(), c.param);
    }
  }
  try {
    BSDiffPatch::ReadExactly(&stream, -1);
    ADD_FAILURE() << "no failure";
  } catch (const BSDiffPatch::ArgumentRangeError& e) {
    EXPECT_EQ(e.paramName(), "count");
  }
}

TEST_F(BSDiffPatchTest, CompareMatchAndSearchFindTheLongestMatch) {
  const Bytes a = {1, 2, 3, 4};
  const Bytes b = {1, 2, 9};
  // The result is the difference of the first unequal bytes, here at index 2, so its sign gives
  // the order. If one range ends before a difference, the result is 0.
  EXPECT_EQ(BSDiffPatch::CompareBytes(a, 0, b, 0), 3 - 9);
  EXPECT_EQ(BSDiffPatch::CompareBytes(b, 0, a, 0), 9 - 3);
  EXPECT_EQ(BSDiffPatch::CompareBytes(a, 0, a, 0), 0);
  EXPECT_EQ(BSDiffPatch::CompareBytes(a, 0, Bytes{1, 2}, 0), 0) << "one range ends first";
  // An offset equal to the length is allowed and means an empty range; one more, as in the call
  // with 5 below, is out of range.
  EXPECT_EQ(BSDiffPatch::CompareBytes(a, 4, b, 0), 0);
  EXPECT_EQ(BSDiffPatch::MatchLength(a, 0, b, 0), 2);
  EXPECT_EQ(BSDiffPatch::MatchLength(a, 1, Bytes{2, 3, 4, 5}, 0), 3);
  EXPECT_EQ(BSDiffPatch::MatchLength(a, 4, b, 0), 0);
  EXPECT_THROW(BSDiffPatch::CompareBytes(a, 5, b, 0), BSDiffPatch::ArgumentRangeError);
  EXPECT_THROW(BSDiffPatch::MatchLength(a, 0, b, -1), BSDiffPatch::ArgumentRangeError);

  // Against every suffix by brute force, on data with long repeats.
  std::mt19937 rng(5);
  Bytes oldData(3000);
  // Just four byte values, so short sequences recur all over the data and many suffixes share long
  // beginnings.
  for (auto& v : oldData) v = static_cast<uint8_t>(rng() % 4);
  // One entry more than there are bytes: the last offset stands for the empty suffix, which sorts
  // first.
  std::vector<int64_t> suffixes(oldData.size() + 1);
  for (size_t i = 0; i < suffixes.size(); ++i) suffixes[i] = static_cast<int64_t>(i);
  std::sort(suffixes.begin(), suffixes.end(), [&](int64_t x, int64_t y) {
    return std::lexicographical_compare(oldData.begin() + x, oldData.end(), oldData.begin() + y, oldData.end());
  });
  Bytes newData(oldData.begin() + 1000, oldData.begin() + 1200);
  // Flips a byte to another value from 0 to 3, so the copy from old offset 1000 matches for 150
  // bytes from start 0, for 30 from 120 and for 49 from 151. The nines do not occur in old, so
  // start 200 finds nothing, and 203 is the end of newData.
  newData[150] ^= 1;
  newData.insert(newData.end(), {9, 9, 9});
  for (int64_t start : {int64_t{0}, int64_t{120}, int64_t{151}, int64_t{200}, int64_t{203}}) {
    SCOPED_TRACE(start);
    int64_t best = 0;
    for (size_t i = 0; i < oldData.size(); ++i) {
      best = std::max(best, BSDiffPatch::MatchLength(oldData, static_cast<int64_t>(i), newData, start));
    }
    int64_t position = -1;
    const int64_t found = BSDiffPatch::Search(suffixes, oldData, newData, start, 0,
                                              static_cast<int64_t>(suffixes.size()) - 1, &position);
    EXPECT_EQ(found, best);
    // Several suffixes can share the longest match, so the position is judged by the length it
    // gives and not by its value.
    EXPECT_EQ(BSDiffPatch::MatchLength(oldData, position, newData, start), found);
  }

  int64_t position = 0;
  // The upper bound is inclusive, so the number of suffixes is already one too far.
  EXPECT_THROW(BSDiffPatch::Search(suffixes, oldData, newData, 0, 0, static_cast<int64_t>(suffixes.size()), &position),
               BSDiffPatch::ArgumentRangeError);
  EXPECT_THROW(BSDiffPatch::Search(suffixes, oldData, newData, 0, 5, 4, &position), BSDiffPatch::ArgumentRangeError);
  // 99999 is no offset into 3000 bytes; Search has to refuse such an entry and not read from
  // there.
  const std::vector<int64_t> outside = {0, 99999};
  EXPECT_THROW(BSDiffPatch::Search(outside, oldData, newData, 0, 0, 1, &position), BSDiffPatch::ArgumentRangeError);
}

}  // namespace
