#include "bundle_update/lzma.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include "CodecTestUtil.h"
#include "bundle_update/MD5Hash.h"

using codectest::Bytes;
using Vantor::lzma;

namespace {

class LzmaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!codectest::HaveTool("xz")) GTEST_SKIP() << "xz is not installed";
    saved_ = lzma::GetLimits();
  }
  void TearDown() override { lzma::SetLimits(saved_); }

  // The peer's LZMA-alone encoding of data (its header says "size unknown").
  Bytes Compress(const Bytes& data, const std::string& options = "-6") {
    std::string in = dir_ / "plain", out = dir_ / "plain.lzma";
    codectest::WriteFile(in, data);
    EXPECT_EQ(codectest::Run("xz --format=lzma " + options + " -c " + in + " > " + out), 0);
    Bytes packed = codectest::ReadFile(out);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return packed;
  }

  // A file as encoders that know the size write it: the size in the header and no end marker.
  static Bytes EncodeWithKnownSize(const Bytes& data) {
    lzma_options_lzma options{};  // the LZMA1EXT fields (ext_flags, ext_size_*) must start at zero
    EXPECT_FALSE(lzma_lzma_preset(&options, 6));
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream s = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_raw_encoder(&s, filters), LZMA_OK);
    Bytes out(13 + data.size() + data.size() / 2 + 1024);
    out[0] = static_cast<uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc);
    for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<uint8_t>(options.dict_size >> (8 * i));
    for (int i = 0; i < 8; ++i) out[5 + i] = static_cast<uint8_t>(uint64_t{data.size()} >> (8 * i));
    s.next_in = data.data();
    s.avail_in = data.size();
    s.next_out = out.data() + 13;
    s.avail_out = out.size() - 13;
    EXPECT_EQ(lzma_code(&s, LZMA_FINISH), LZMA_STREAM_END);
    out.resize(13 + s.total_out);
    lzma_end(&s);
    return out;
  }

  static void SetDeclaredSize(Bytes& packed, uint64_t size) {
    for (int i = 0; i < 8; ++i) packed[5 + i] = static_cast<uint8_t>(size >> (8 * i));
  }

  // Decodes through all three entry points; each must agree on the result code.
  int DecodeAll(const Bytes& packed, Bytes* decoded, std::string* error) {
    std::string src = dir_ / "in.lzma", dst = dir_ / "out";
    codectest::WriteFile(src, packed);
    std::string fileDigest, bytesDigest;
    int fileRc = lzma::LzmaUtilDecode(src, dst, error, 0, &fileDigest);
    Bytes fromFile = codectest::ReadFile(dst);
    bool fileMade = codectest::Exists(dst);
    std::filesystem::remove(dst);
    std::string bytesError;
    int bytesRc = lzma::DecodeBytes(packed, dst, &bytesError, 0, &bytesDigest);
    Bytes fromBytes = codectest::ReadFile(dst);
    std::filesystem::remove(dst);
    Bytes inMemory;
    int memoryRc = lzma::DecodeBytes(packed, inMemory, nullptr);
    std::filesystem::remove(src);
    EXPECT_EQ(fileRc, bytesRc) << bytesError;
    EXPECT_EQ(fileRc, memoryRc);
    if (fileRc == lzma::kSuccess) {
      EXPECT_EQ(fromFile, fromBytes);
      EXPECT_EQ(fromFile, inMemory);
      // The digests taken while writing are the written file's.
      EXPECT_EQ(fileDigest, Vantor::MD5Hash::ComputeBytes(fromFile));
      EXPECT_EQ(bytesDigest, fileDigest);
    } else {
      EXPECT_FALSE(fileMade);
      EXPECT_TRUE(inMemory.empty());
    }
    EXPECT_TRUE(dir_.Names().empty()) << "left behind: " << dir_.Names().front();
    *decoded = fromFile;
    return fileRc;
  }

  codectest::ScratchDir dir_;
  lzma::Limits saved_;
};

TEST_F(LzmaTest, DecodesWhatThePeerEncodes) {
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0x5A}},
      {"text", codectest::MixedData(1000, 1)},
      {"several buffers", codectest::MixedData(3 * 1024 * 1024 + 17, 2)},
      {"long run", Bytes(5 * 1024 * 1024, 0xAB)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes packed = Compress(c.data);
    ASSERT_GE(packed.size(), 13u);
    ASSERT_EQ(Bytes(packed.begin() + 5, packed.begin() + 13), Bytes(8, 0xFF)) << "expected the -1 size";
    Bytes decoded;
    std::string error;
    EXPECT_EQ(DecodeAll(packed, &decoded, &error), lzma::kSuccess) << error;
    EXPECT_EQ(decoded, c.data);
  }
}

TEST_F(LzmaTest, HonoursAKnownSizeInTheHeader) {
  Bytes data = codectest::MixedData(200000, 3);
  Bytes packed = Compress(data);
  Bytes decoded;
  std::string error;

  SetDeclaredSize(packed, data.size());
  EXPECT_EQ(DecodeAll(packed, &decoded, &error), lzma::kSuccess) << error;
  EXPECT_EQ(decoded, data);

  // A declared size that disagrees with the stream either way is an error, not a short file.
  SetDeclaredSize(packed, 1000);
  EXPECT_EQ(DecodeAll(packed, &decoded, &error), lzma::kCorruptData);
  SetDeclaredSize(packed, data.size() + 1);
  EXPECT_EQ(DecodeAll(packed, &decoded, &error), lzma::kCorruptData);

  for (const Bytes& input : {data, Bytes{}, codectest::MixedData(2500000, 8)}) {
    Bytes unmarked = EncodeWithKnownSize(input);
    EXPECT_EQ(DecodeAll(unmarked, &decoded, &error), lzma::kSuccess) << error;
    EXPECT_EQ(decoded, input);
    EXPECT_EQ(DecodeAll(Bytes(unmarked.begin(), unmarked.end() - 1), &decoded, &error), lzma::kCorruptData);
  }
}

TEST_F(LzmaTest, TruncatedInputFailsWithoutOutput) {
  Bytes packed = Compress(codectest::MixedData(300000, 4));
  for (size_t keep : {size_t{0}, size_t{5}, size_t{12}, size_t{13}, size_t{20}, packed.size() / 2, packed.size() - 1}) {
    SCOPED_TRACE(keep);
    Bytes decoded;
    std::string error;
    int rc = DecodeAll(Bytes(packed.begin(), packed.begin() + keep), &decoded, &error);
    if (keep < 13) {
      EXPECT_EQ(rc, lzma::kBadHeader);
      EXPECT_NE(error.find("13-byte header"), std::string::npos) << error;
    } else {
      EXPECT_EQ(rc, lzma::kCorruptData);
      EXPECT_NE(error.find("truncated"), std::string::npos) << error;
    }
  }
}

TEST_F(LzmaTest, CorruptInputFails) {
  Bytes packed = Compress(codectest::MixedData(300000, 5));
  struct Case {
    const char* name;
    size_t offset;
    uint8_t value;
    int expected;
  } cases[] = {
      {"properties byte out of range", 0, 225, lzma::kBadHeader},
      {"literal bits beyond the decoder", 0, 8, lzma::kBadHeader},  // lc 8
      {"stream damaged", packed.size() / 3, 0, lzma::kCorruptData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = packed;
    for (size_t i = c.offset; i < c.offset + (c.offset ? 64 : 1); ++i) bad[i] = c.value;
    Bytes decoded;
    std::string error;
    EXPECT_EQ(DecodeAll(bad, &decoded, &error), c.expected) << error;
  }
}

TEST_F(LzmaTest, LimitsStopLargeOutputAndDictionaries) {
  Bytes data = codectest::MixedData(100000, 6);
  Bytes packed = Compress(data);
  Bytes decoded;
  std::string error;

  lzma::SetLimits({.maxOutputSize = 99999, .memoryLimit = 64 << 20});
  EXPECT_EQ(DecodeAll(packed, &decoded, &error), lzma::kLimitExceeded);  // size unknown until decoded
  EXPECT_NE(error.find("output limit"), std::string::npos) << error;
  SetDeclaredSize(packed, data.size());
  EXPECT_EQ(DecodeAll(packed, &decoded, &error), lzma::kLimitExceeded);  // refused from the header
  EXPECT_NE(error.find("declares 100000 bytes"), std::string::npos) << error;

  lzma::SetLimits({.maxOutputSize = 100000, .memoryLimit = 64 << 20});
  EXPECT_EQ(DecodeAll(packed, &decoded, &error), lzma::kSuccess) << error;  // exactly at the limit

  lzma::SetLimits({.maxOutputSize = 1 << 20, .memoryLimit = 4 << 20});
  EXPECT_EQ(DecodeAll(Compress(data, "-6"), &decoded, &error), lzma::kLimitExceeded);  // 8 MiB dictionary
  EXPECT_NE(error.find("dictionary"), std::string::npos) << error;
  EXPECT_EQ(DecodeAll(Compress(data, "-1"), &decoded, &error), lzma::kSuccess) << error;  // 1 MiB dictionary
  EXPECT_EQ(decoded, data);
}

TEST_F(LzmaTest, FailureKeepsThePreviousDestination) {
  std::string src = dir_ / "in.lzma", dst = dir_ / "bundle";
  Bytes packed = Compress(codectest::MixedData(50000, 7));
  codectest::WriteFile(src, Bytes(packed.begin(), packed.end() - 10));
  codectest::WriteFile(dst, {1, 2, 3});
  std::string error;
  EXPECT_EQ(lzma::LzmaUtilDecode(src, dst, &error), lzma::kCorruptData);
  EXPECT_EQ(codectest::ReadFile(dst), (Bytes{1, 2, 3}));
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"bundle", "in.lzma"}));

  codectest::WriteFile(src, packed);
  EXPECT_EQ(lzma::LzmaUtilDecode(src, dst, &error), lzma::kSuccess) << error;
  EXPECT_EQ(codectest::ReadFile(dst), codectest::MixedData(50000, 7));
}

TEST_F(LzmaTest, MissingFilesAreIoErrors) {
  std::string error;
  EXPECT_EQ(lzma::LzmaUtilDecode(dir_ / "absent.lzma", dir_ / "out", &error), lzma::kIoError);
  EXPECT_NE(error.find("absent.lzma"), std::string::npos) << error;
  EXPECT_FALSE(codectest::Exists(dir_ / "out"));

  Bytes packed = Compress({1, 2, 3});
  EXPECT_EQ(lzma::DecodeBytes(packed, dir_ / "no-such-folder/out", &error), lzma::kIoError);
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

}  // namespace
