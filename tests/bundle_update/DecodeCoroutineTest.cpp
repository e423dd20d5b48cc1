/*
 * Drives jobs that decode LZMA-alone data into a destination file on a worker thread while an
 * engine routine waits for them. The tests encode input with liblzma, start a job from a path or
 * from bytes, tick frames until it ends, then compare the output, digest and remaining files.
 * Several tests hold the shared decode lock to stop workers at a known point; that lock has to be
 * released before waiting for a job to finish, or the wait runs into its deadline.
 */
#include "bundle_update/DecodeCoroutine.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "CodecTestUtil.h"
#include "bundle_update/MD5Hash.h"
#include "bundle_update/lzma.h"
#include "engine/core/Behaviour.h"
#include "engine/log/LogCapture.h"
#include "engine/routine/Routine.h"
#include "support/ClientLog.h"
#include "support/EngineTest.h"

using codectest::Bytes;
using Vantor::DecodeCoroutine;

namespace {

// Adds nothing of its own; a routine needs a behaviour to be started on.
class Host : public engine::Behaviour {};

// An LZMA-alone file as the content network serves it.
Bytes Encode(const Bytes& data) {
  lzma_options_lzma options{};
  // lzma_lzma_preset returns true on failure, hence the inverted check.
  EXPECT_FALSE(lzma_lzma_preset(&options, 6));
  lzma_stream s = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_alone_encoder(&s, &options), LZMA_OK);
  // One lzma_code call must finish the whole stream, so the buffer leaves room for data that does
  // not compress: half the size again plus 1024, or 1028 bytes for a 3-byte input.
  Bytes out(data.size() + data.size() / 2 + 1024);
  s.next_in = data.data();
  s.avail_in = data.size();
  s.next_out = out.data();
  s.avail_out = out.size();
  EXPECT_EQ(lzma_code(&s, LZMA_FINISH), LZMA_STREAM_END);
  out.resize(s.total_out);
  lzma_end(&s);
  return out;
}

class DecodeCoroutineTest : public vtest::EngineTest {
 protected:
  Host* MakeHost() { return engine::GameObject::Create("host")->AddComponent<Host>(); }

  // Ticks frames until the predicate holds; the bound only turns a hang into a failure.
  template <class Pred>
  bool FramesUntil(Pred pred) {
    // Measured in real time, because the worker thread advances independently of the frames ticked
    // here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
      std::this_thread::yield();
    }
    return true;
  }

  codectest::ScratchDir dir_;
};

// A routine that waits on the job and notes the frame it resumed in.
engine::Routine AwaitJob(std::shared_ptr<DecodeCoroutine> job, int& resumedAt, const int& frame) {
  // The job is held by value, so the suspended routine keeps it alive. The two references point at
  // the test's locals, which must outlive the routine.
  co_await job;
  resumedAt = frame;
}

TEST_F(DecodeCoroutineTest, DecodesFileAndBytesIntoTheDestination) {
  const Bytes data = codectest::MixedData(400000, 11);
  const Bytes packed = Encode(data);
  for (bool fromBytes : {false, true}) {
    SCOPED_TRACE(fromBytes ? "bytes" : "file");
    const std::string source = dir_ / "bundle_raw";
    const std::string dest = dir_ / "bundle";
    if (!fromBytes) codectest::WriteFile(source, packed);

    auto job = fromBytes ? DecodeCoroutine::Create(packed, dest) : DecodeCoroutine::Create(source, dest);
    if (fromBytes) {
      // Just the prefix is compared: jobs for one destination need staging names that differ after
      // it.
      EXPECT_TRUE(job->sourcePath().starts_with(dest + "_@decode@")) << job->sourcePath();
    } else {
      EXPECT_EQ(job->sourcePath(), source);
    }
    int frame = 0;
    int resumedAt = -1;
    MakeHost()->StartCoroutine(AwaitJob(job, resumedAt, frame));
    ASSERT_TRUE(FramesUntil([&] {
      // The predicate runs once before each tick, so this counts frames. A resumedAt of -1 means
      // the routine has not resumed.
      ++frame;
      return resumedAt >= 0;
    }));
    EXPECT_TRUE(job->finished.load());
    EXPECT_FALSE(job->keepWaiting());
    EXPECT_TRUE(job->Success());
    EXPECT_EQ(codectest::ReadFile(dest), data);
    EXPECT_EQ(job->Digest(), Vantor::MD5Hash::ComputeBytes(data));  // taken while writing, no second read
    // A file given by path belongs to its owner; the copy of the bytes is gone.
    EXPECT_EQ(codectest::Exists(source), !fromBytes);
    EXPECT_FALSE(codectest::Exists(dest + "_@decode@"));
    // Both files go before the second pass, so its checks cannot succeed on what the first pass
    // left.
    std::filesystem::remove(source);
    std::filesystem::remove(dest);
  }
}

TEST_F(DecodeCoroutineTest, FailuresFinishWithoutSuccessAndAreLogged) {
  const Bytes packed = Encode(codectest::MixedData(100000, 12));
  Bytes corrupt = packed;
  // Starts behind the 13-byte header (1 property byte, 4 for the dictionary size, 8 for the
  // decoded size), so the header still parses and the damage is met in the stream. XOR with a
  // non-zero value changes each byte it touches: 13, 20, 27 and so on.
  for (size_t i = 13; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
  struct Case {
    const char* name;
    std::optional<Bytes> file;  // none: the source file is missing
    // The decoder's result code, expected in the log line together with the source path.
    int rc;
  } cases[] = {
      {"missing source", std::nullopt, Vantor::lzma::kIoError},
      {"shorter than the header", Bytes(packed.begin(), packed.begin() + 12), Vantor::lzma::kBadHeader},
      {"truncated stream", Bytes(packed.begin(), packed.begin() + packed.size() / 2), Vantor::lzma::kCorruptData},
      {"corrupt stream", corrupt, Vantor::lzma::kCorruptData},
  };
  for (const Case& c : cases) {
    for (bool fromBytes : {false, true}) {
      // Without a file there are no bytes to pass, so the missing source is tried by path alone.
      if (fromBytes && !c.file) continue;
      SCOPED_TRACE(std::string(c.name) + (fromBytes ? " (bytes)" : " (file)"));
      const std::string source = dir_ / "in_raw";
      const std::string dest = dir_ / "out";
      if (c.file && !fromBytes) codectest::WriteFile(source, *c.file);
      engine::LogCapture log;
      auto job = fromBytes ? DecodeCoroutine::Create(*c.file, dest) : DecodeCoroutine::Create(source, dest);
      int frame = 0;
      int resumedAt = -1;
      MakeHost()->StartCoroutine(AwaitJob(job, resumedAt, frame));
      // frame stays 0 in this test, so resuming sets resumedAt to 0, which already meets the
      // condition.
      ASSERT_TRUE(FramesUntil([&] { return resumedAt >= 0; }));
      EXPECT_FALSE(job->Success());
      EXPECT_TRUE(job->Digest().empty());
      // Exactly one line: the failure must not be reported twice.
      if (vtest::kClientLogOn) EXPECT_EQ(log.Count("Error in decoding:" + std::to_string(c.rc) + "  " + job->sourcePath()), 1u);
      EXPECT_FALSE(codectest::Exists(dest));
      EXPECT_FALSE(codectest::Exists(dest + "_@decode@"));
      std::filesystem::remove(source);
    }
  }
}

TEST_F(DecodeCoroutineTest, JobsTakeTheDecodeLockOneAtATime) {
  const Bytes a = codectest::MixedData(50000, 21), b = codectest::MixedData(60000, 22);
  std::shared_ptr<DecodeCoroutine> first, second;
  int frame = 0, firstAt = -1, secondAt = -1;
  {
    // While someone else decodes, queued jobs wait for the lock and their routines stay suspended.
    std::lock_guard<std::mutex> busy(Vantor::lzma::LockObj);
    first = DecodeCoroutine::Create(Encode(a), dir_ / "a");
    second = DecodeCoroutine::Create(Encode(b), dir_ / "b");
    Host* host = MakeHost();
    host->StartCoroutine(AwaitJob(first, firstAt, frame));
    host->StartCoroutine(AwaitJob(second, secondAt, frame));
    // Thirty frames give a job that ignored the lock a chance to finish and show itself.
    for (int i = 0; i < 30; ++i) {
      ++frame;
      Frames(1);
    }
    EXPECT_FALSE(first->finished.load());
    EXPECT_FALSE(second->finished.load());
    EXPECT_EQ(firstAt, -1);
    EXPECT_EQ(secondAt, -1);
  }
  // The guard's scope has ended, so the workers can now take the lock in turn.
  ASSERT_TRUE(FramesUntil([&] {
    ++frame;
    return firstAt >= 0 && secondAt >= 0;
  }));
  EXPECT_TRUE(first->Success());
  EXPECT_TRUE(second->Success());
  EXPECT_EQ(codectest::ReadFile(dir_ / "a"), a);
  EXPECT_EQ(codectest::ReadFile(dir_ / "b"), b);
  // Nothing but the two results remains, so both staging files were removed.
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a", "b"}));
}

// Two jobs for one destination (two update runs copying the same bundle) each stage their bytes in a file
// of their own: neither decodes the other's bytes or loses its staging file to it.
TEST_F(DecodeCoroutineTest, TwoJobsForOneDestinationStageTheirBytesApart) {
  const Bytes a = codectest::MixedData(50000, 41), b = codectest::MixedData(60000, 42);
  const Bytes packedA = Encode(a), packedB = Encode(b);
  const std::string dest = dir_ / "bundle";
  // True once some file in the folder holds these bytes.
  auto staged = [&](const Bytes& bytes) {
    // Looks for content, not names, so the test does not depend on the naming scheme. A
    // half-written file compares unequal and is simply looked at again on the next frame.
    for (const std::string& name : dir_.Names()) {
      if (codectest::ReadFile(dir_ / name) == bytes) return true;
    }
    return false;
  };
  std::shared_ptr<DecodeCoroutine> first, second;
  {
    // With the lock held no decode can start, so the staged files stay in the folder to be
    // inspected.
    std::lock_guard<std::mutex> busy(Vantor::lzma::LockObj);
    first = DecodeCoroutine::Create(packedA, dest);
    // The first job's bytes must be on disk before the second job is created; otherwise an
    // overwrite could go unseen.
    ASSERT_TRUE(FramesUntil([&] { return staged(packedA); }));
    second = DecodeCoroutine::Create(packedB, dest);
    ASSERT_TRUE(FramesUntil([&] { return staged(packedB); }));
    EXPECT_TRUE(staged(packedA)) << "the second job's bytes replaced the first one's";
  }
  ASSERT_TRUE(FramesUntil([&] { return !first->keepWaiting() && !second->keepWaiting(); }));
  EXPECT_TRUE(first->Success());
  EXPECT_TRUE(second->Success());
  const Bytes result = codectest::ReadFile(dest);
  // Which job writes last is not fixed, so either complete result is accepted, but not a mixture.
  EXPECT_TRUE(result == a || result == b);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"bundle"}));
}

TEST_F(DecodeCoroutineTest, AJobDroppedByItsOwnerStillCompletesSafely) {
  const Bytes data = codectest::MixedData(80000, 31);
  // Watches the job without keeping it alive.
  std::weak_ptr<DecodeCoroutine> alive;
  {
    std::lock_guard<std::mutex> busy(Vantor::lzma::LockObj);
    // Locals die in reverse order, so this reference is dropped before the lock is released, and
    // the worker must hold its own.
    auto job = DecodeCoroutine::Create(Encode(data), dir_ / "orphan");
    alive = job;
  }  // the owner lets go while the worker still waits for the lock
  // The pointer expires once the last reference is gone, so the output is read after the worker
  // has let go of the job.
  ASSERT_TRUE(FramesUntil([&] { return alive.expired(); }));
  EXPECT_EQ(codectest::ReadFile(dir_ / "orphan"), data);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"orphan"}));
}

TEST_F(DecodeCoroutineTest, StartQueuesTheWorkOnce) {
  auto job = DecodeCoroutine::Create(Encode({1, 2, 3}), dir_ / "once");
  // Create has already started the job, so a second Start must report false and queue nothing.
  EXPECT_FALSE(job->Start());
  ASSERT_TRUE(FramesUntil([&] { return !job->keepWaiting(); }));
  EXPECT_TRUE(job->Success());
  EXPECT_EQ(codectest::ReadFile(dir_ / "once"), (Bytes{1, 2, 3}));
}

}  // namespace
