#include "bundle_update/MD5Hash.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "CodecTestUtil.h"

using codectest::Bytes;
using Vantor::MD5Hash;

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(MD5HashTest, KnownVectorsInUpperCaseHex) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  codectest::ScratchDir dir;
  for (const auto& [input, digest] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(MD5Hash::ComputeBytes(Text(input)), digest);
    codectest::WriteFile(dir / "f", Text(input));
    EXPECT_EQ(MD5Hash::ComputeFile(dir / "f"), digest);
  }
}

TEST(MD5HashTest, FileOverManyBuffersMatchesThePeer) {
  codectest::ScratchDir dir;
  Bytes data = codectest::MixedData(5 * 1024 * 1024 + 3, 11);
  std::string path = dir / "big";
  codectest::WriteFile(path, data);
  std::optional<std::string> digest = MD5Hash::ComputeFile(path);
  ASSERT_TRUE(digest);
  EXPECT_EQ(*digest, MD5Hash::ComputeBytes(data));
  if (!codectest::HaveTool("md5sum")) GTEST_SKIP() << "md5sum is not installed";
  FILE* pipe = ::popen(("md5sum " + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
  ::pclose(pipe);
  std::string peer(line, 32);
  for (char& ch : peer) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(*digest, peer);
}

// Digests fed in pieces, on the caller's thread and beside it, equal the one-shot digest: no piece, one,
// and more pieces than the background queue holds, of uneven sizes.
TEST(MD5HashTest, PieceByPieceDigestsMatchTheWhole) {
  const Bytes data = codectest::MixedData(3 * 1024 * 1024 + 5, 12);
  for (size_t pieces : {size_t{0}, size_t{1}, size_t{40}}) {
    SCOPED_TRACE(pieces);
    const size_t length = pieces == 0 ? 0 : data.size();
    const std::string whole = MD5Hash::ComputeBytes({data.data(), length});
    MD5Hash::Running running;
    MD5Hash::Background background;
    size_t at = 0;
    for (size_t i = 0; i < pieces; ++i) {
      const size_t n = i + 1 == pieces ? length - at : (length / pieces) * (i % 3) / 2;
      running.Update(data.data() + at, n);
      background.Update(data.data() + at, n);
      at += n;
    }
    EXPECT_EQ(running.Hex(), whole);
    EXPECT_EQ(background.Hex(), whole);
  }
  MD5Hash::Background dropped;  // ended without its digest: the thread is joined all the same
  dropped.Update(data.data(), 100);
}

TEST(MD5HashTest, UnreadableFileGivesNoDigest) {
  codectest::ScratchDir dir;
  std::string error;
  EXPECT_FALSE(MD5Hash::ComputeFile(dir / "absent", &error));
  EXPECT_NE(error.find("absent"), std::string::npos) << error;
  EXPECT_FALSE(MD5Hash::ComputeFile(dir / "", &error));  // a folder cannot be read as a file
}

}  // namespace
