// Feeds the LZMA-alone decoder wrapper arbitrary files, and files the encoder made from fuzzed data and
// then damaged. Every entry point must agree on the result; a decode that succeeds on an untouched file
// must give back the data; a failed decode leaves no destination file and no temporary file behind.
#include <fuzzer/FuzzedDataProvider.h>
#include <lzma.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bundle_update/StagedFile.h"
#include "bundle_update/lzma.h"

using Vantor::lzma;
using Bytes = std::vector<uint8_t>;

namespace {

std::string gDir;

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

size_t FilesInDir() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(gDir)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

// A small-dictionary LZMA-alone file of the data; the header says "size unknown", or the real size.
Bytes Encode(const Bytes& data, bool knownSize) {
  lzma_options_lzma options{};
  if (lzma_lzma_preset(&options, 0)) std::abort();
  options.dict_size = 64 * 1024;
  Bytes out;
  if (knownSize) {
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK) std::abort();
    out.resize(13 + data.size() + data.size() / 2 + 1024);
    out[0] = static_cast<uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc);
    for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<uint8_t>(options.dict_size >> (8 * i));
    for (int i = 0; i < 8; ++i) out[5 + i] = static_cast<uint8_t>(uint64_t{data.size()} >> (8 * i));
    s.next_in = data.data();
    s.avail_in = data.size();
    s.next_out = out.data() + 13;
    s.avail_out = out.size() - 13;
    if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END) std::abort();
    out.resize(13 + s.total_out);
    lzma_end(&s);
  } else {
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&s, &options) != LZMA_OK) std::abort();
    out.resize(data.size() + data.size() / 2 + 1024);
    s.next_in = data.data();
    s.avail_in = data.size();
    s.next_out = out.data();
    s.avail_out = out.size();
    if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END) std::abort();
    out.resize(s.total_out);
    lzma_end(&s);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/lzma-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  gDir = pattern;
  std::atexit([] { std::filesystem::remove_all(gDir); });
  Vantor::StagedFile::SetDurable(false);  // scratch files: syncing them would only slow every run
  // Small limits keep each run fast; the caps themselves are part of what is exercised.
  lzma::SetLimits({1u << 20, 4u << 20});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Bytes file;
  Bytes original;
  bool untouched = false;
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  if (mode % 2 == 0) {
    file = in.ConsumeRemainingBytes<uint8_t>();
  } else {
    // The encoder's output, then at most one kind of damage.
    original = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 200000));
    file = Encode(original, (mode & 2) != 0);
    switch ((mode >> 2) % 5) {
      case 0:
        untouched = true;
        break;
      case 1:  // cut short
        file.resize(in.ConsumeIntegralInRange<size_t>(0, file.size()));
        break;
      case 2:  // one byte changed
        if (!file.empty()) file[in.ConsumeIntegralInRange<size_t>(0, file.size() - 1)] ^= in.ConsumeIntegralInRange<uint8_t>(1, 255);
        break;
      case 3:  // another declared size
        for (int i = 0; i < 8; ++i) file[5 + i] = in.ConsumeIntegral<uint8_t>();
        break;
      default:  // bytes after the stream
        for (uint8_t b : in.ConsumeRemainingBytes<uint8_t>()) file.push_back(b);
        break;
    }
  }

  const std::string source = gDir + "/in", dest = gDir + "/out";
  WriteFile(source, file);
  std::string error;
  const int fileRc = lzma::LzmaUtilDecode(source, dest, &error);
  if (fileRc != lzma::kSuccess && error.empty()) std::abort();
  const bool made = std::filesystem::exists(dest);
  if (made != (fileRc == lzma::kSuccess)) std::abort();
  // Only the source and, after success, the destination: the staged output never stays.
  if (FilesInDir() != (made ? 2u : 1u)) std::abort();
  const Bytes fromFile = made ? ReadFile(dest) : Bytes();
  std::filesystem::remove(dest);

  Bytes inMemory;
  const int memoryRc = lzma::DecodeBytes(file, inMemory, nullptr);
  if (memoryRc != fileRc) std::abort();
  if (memoryRc == lzma::kSuccess) {
    if (inMemory != fromFile) std::abort();
    if (inMemory.size() > lzma::GetLimits().maxOutputSize) std::abort();
  } else if (!inMemory.empty()) {
    std::abort();
  }
  if (untouched && (fileRc != lzma::kSuccess || fromFile != original)) std::abort();

  const int bytesRc = lzma::DecodeBytes(file, dest, nullptr);
  if (bytesRc != fileRc) std::abort();
  if (bytesRc == lzma::kSuccess && ReadFile(dest) != fromFile) std::abort();
  std::filesystem::remove(dest);
  std::filesystem::remove(source);
  return 0;
}
