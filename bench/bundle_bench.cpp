// Full-manifest parsing with its asset index, and loading every entry of a bundle against a plain
// read of the same bytes from disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/BundleFile.h"
#include "engine/assets/BundleWriter.h"
#include "engine/log/Log.h"
#include "resources/FullManifest.h"

namespace fs = std::filesystem;
using Vantor::AssetsRes::FullManifest;

namespace {

// Generates its own inputs, a manifest text in memory and a bundle of random entries in a
// temporary folder, and times reading them. Both manifest benchmarks parse the same text, built
// before the timed loop; one adds a single asset lookup, so the difference between them is the
// cost of the index. The two disk benchmarks share one file, created on first use, and both report
// throughput from its size, so their figures compare directly.
constexpr int kRecords = 5000;
// The lookup below names record 4999 and asset 9, the last of each range, so lowering either count
// makes it fail and marks the run as an error.
constexpr int kAssetsPerRecord = 10;
constexpr int kEntries = 1000;

std::string ManifestText() {
  std::string text;
  for (int r = 0; r < kRecords; ++r) {
    text += "bundle_" + std::to_string(r) + "=Assets/HotRes/Group" + std::to_string(r % 50) + "/=" +
            std::to_string(r % 120) + "=";
    for (int a = 0; a < kAssetsPerRecord; ++a) {
      if (a) text += ',';
      text += "asset_" + std::to_string(r) + "_" + std::to_string(a);
    }
    text += '=';
    // Records refer only to earlier ones: record 0 leaves the field empty, record 1 names
    // bundle_0, and record 123 names bundle_122 and bundle_61. Record 2 names bundle_1 twice, as 2
    // - 1 and 2 / 2 are equal.
    if (r > 0) text += "bundle_" + std::to_string(r - 1);
    if (r > 1) text += ",bundle_" + std::to_string(r / 2);
    text += "=" + std::to_string(100 + r) + "=9E107D9D372BB6826BD81D3542A419D6=.prefab=" +
            "E4D909C290D0FB1CA068FFADDF22CBD0\n";
  }
  text += "I:EmojiAtlas.png,512,512,1,1|bg.png,1024,768,0,0\n";
  return text;
}

void BM_ManifestParseAndIndex(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  const std::string text = ManifestText();
  for (auto _ : state) {
    auto m = FullManifest::ReadFromString(text);
    auto hit = m->GetABIndexer("asset_4999_9.prefab");  // builds the whole asset index
    if (!hit) state.SkipWithError("index lookup failed");
    benchmark::DoNotOptimize(hit);
  }
  state.counters["records"] = kRecords;
  state.counters["assets"] = kRecords * kAssetsPerRecord;
}
BENCHMARK(BM_ManifestParseAndIndex)->Unit(benchmark::kMillisecond);

// The share of the above that parsing alone takes.
void BM_ManifestParseOnly(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  const std::string text = ManifestText();
  for (auto _ : state) benchmark::DoNotOptimize(FullManifest::ReadFromString(text));
}
BENCHMARK(BM_ManifestParseOnly)->Unit(benchmark::kMillisecond);

struct BundleOnDisk {
  fs::path dir;
  std::string path;
  uint64_t bytes = 0;
  BundleOnDisk() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "bundlebench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    path = (dir / "bench.bundle").string();
    // The fixed seed gives the same entry sizes and bytes in every run, which keeps results
    // comparable.
    std::mt19937 rng(42);
    engine::BundleWriter writer;
    for (int i = 0; i < kEntries; ++i) {
      std::vector<uint8_t> data(1024 + rng() % (31 * 1024));  // 1 to 32 KiB, about 16 MiB in all
      for (auto& b : data) b = static_cast<uint8_t>(rng());
      writer.Add("Assets/HotRes/Bench/entry_" + std::to_string(i) + ".bytes", "bytes", std::move(data));
    }
    writer.WriteTo(path);
    bytes = fs::file_size(path);
  }
  ~BundleOnDisk() { fs::remove_all(dir); }
};

BundleOnDisk& Bundle() {
  // Built on the first call, which both callers make before their timed loop, and destroyed at
  // normal exit, which removes the folder.
  static BundleOnDisk bundle;
  return bundle;
}

void BM_BundleLoadEveryEntry(benchmark::State& state) {
  BundleOnDisk& b = Bundle();
  for (auto _ : state) {
    auto file = engine::BundleFile::Open(b.path);
    if (!file) {
      state.SkipWithError(file.error().message.c_str());
      break;
    }
    size_t total = 0;
    for (const engine::BundleEntry& e : file->Entries()) {
      auto data = file->Read(e);
      total += data.value().size();
      benchmark::DoNotOptimize(data.value().data());
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_BundleLoadEveryEntry)->Unit(benchmark::kMillisecond);

void BM_PlainReadSameBytes(benchmark::State& state) {
  BundleOnDisk& b = Bundle();
  for (auto _ : state) {
    int fd = ::open(b.path.c_str(), O_RDONLY | O_CLOEXEC);
    // A new buffer per pass, so its allocation and zero filling count towards the plain read too.
    std::vector<uint8_t> data(b.bytes);
    size_t got = 0;
    // read may deliver less than asked for, so each call continues at the offset reached; 0 or an
    // error ends the loop.
    while (got < data.size()) {
      ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_PlainReadSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
