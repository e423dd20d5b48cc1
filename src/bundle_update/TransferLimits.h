#pragma once
// Byte limits of the bundle update's transfers and decodes, derived from what the manifests say each
// file is, so that a server cannot make the client hold or write more than the file it announced.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace Vantor::TransferLimits {

// Sizes in the manifests are kilobytes of the compressed file, rounded by the server side; the margin
// covers the rounding (also a size written as 0) and small differences between writer and file.
inline constexpr uint64_t kMinMargin = uint64_t{64} << 10;

// The limit for a file announced as `bytes`: the size plus a margin of 1/16, at least kMinMargin.
constexpr uint64_t WithMargin(uint64_t bytes) {
  return bytes + std::max(kMinMargin, bytes / 16);
}

// The limit for a file whose record gives `kilobytes`.
constexpr uint64_t ForKilobytes(uint32_t kilobytes) { return WithMargin(uint64_t{kilobytes} * 1024); }

// A bundle copied out of the package whose in-package record gives no usable size.
inline constexpr uint64_t kMaxPackagedBundleBytes = uint64_t{512} << 20;

// Decoded bytes allowed per compressed byte. Bundles compress a few times over (text and scripts up
// to about 10:1); 128:1 leaves room for sparse data while a decode bomb (zeros compress far beyond
// 1000:1) is cut after a small fraction of what it claims.
inline constexpr uint64_t kMaxDecodeRatio = 128;
// Small files may decode to this much whatever their size.
inline constexpr uint64_t kMinDecodedCap = uint64_t{1} << 20;

// The decoded-size cap of a bundle whose compressed form is at most `compressedBytes`.
constexpr uint64_t DecodedCap(uint64_t compressedBytes) {
  const uint64_t cap = compressedBytes > std::numeric_limits<uint64_t>::max() / kMaxDecodeRatio
                           ? std::numeric_limits<uint64_t>::max()
                           : compressedBytes * kMaxDecodeRatio;
  return std::max(kMinDecodedCap, cap);
}

}  // namespace Vantor::TransferLimits
