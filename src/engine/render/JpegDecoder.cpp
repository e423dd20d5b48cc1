#include "engine/render/JpegDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr std::array<uint8_t, 64> kZigZag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A failure while reading; caught at the top and turned into the error text.
struct Bad {
  const char* reason;
};

struct Huffman {
  bool present = false;
  std::array<int32_t, 18> maxCode{};  // per code length, -1 when none
  std::array<int32_t, 17> valPtr{};
  std::array<int32_t, 17> minCode{};
  std::vector<uint8_t> values;
};

struct Component {
  int id = 0;
  int h = 1, v = 1;
  int quant = 0;
  int dcTable = 0, acTable = 0;
  int planeWidth = 0, planeHeight = 0;  // in samples, whole blocks
  std::vector<uint8_t> plane;
  int dcPred = 0;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t pos = 0;
  uint8_t Byte() {
    if (pos >= bytes_.size()) throw Bad{"the file ends early"};
    return bytes_[pos++];
  }
  int Word() {
    const int hi = Byte();
    return hi << 8 | Byte();
  }
  bool AtEnd() const { return pos >= bytes_.size(); }
  std::span<const uint8_t> bytes_;
};

// Entropy-coded data: bytes with 0xFF stuffing; a marker ends the data (zeros are read past it).
class BitReader {
 public:
  explicit BitReader(Reader& r) : r_(r) {}
  int Bit() {
    if (count_ == 0) Fill();
    --count_;
    return (acc_ >> count_) & 1;
  }
  int Bits(int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | Bit();
    return v;
  }
  // Drops the partial byte and steps over the restart marker that must follow.
  void Restart() {
    count_ = 0;
    if (!marker_) {
      // Skip to the marker.
      while (!r_.AtEnd()) {
        const uint8_t b = r_.Byte();
        if (b != 0xFF) continue;
        uint8_t m = r_.Byte();
        while (m == 0xFF) m = r_.Byte();
        if (m == 0) continue;
        marker_ = m;
        break;
      }
    }
    if (marker_ < 0xD0 || marker_ > 0xD7) throw Bad{"a restart marker is missing"};
    marker_ = 0;
  }
  // The marker that ended the data, if one was met.
  uint8_t marker() const { return marker_; }

 private:
  void Fill() {
    acc_ = 0;
    count_ = 8;
    if (marker_ != 0) return;
    const uint8_t b = r_.Byte();
    if (b != 0xFF) {
      acc_ = b;
      return;
    }
    uint8_t next = r_.Byte();
    while (next == 0xFF) next = r_.Byte();
    if (next == 0) {
      acc_ = 0xFF;
      return;
    }
    marker_ = next;
  }

  Reader& r_;
  uint32_t acc_ = 0;
  int count_ = 0;
  uint8_t marker_ = 0;
};

int DecodeSymbol(BitReader& bits, const Huffman& t) {
  if (!t.present) throw Bad{"a Huffman table is missing"};
  int32_t code = 0;
  for (int len = 1; len <= 16; ++len) {
    code = code << 1 | bits.Bit();
    if (t.maxCode[static_cast<size_t>(len)] >= code && code >= t.minCode[static_cast<size_t>(len)]) {
      const int32_t index = t.valPtr[static_cast<size_t>(len)] + code - t.minCode[static_cast<size_t>(len)];
      if (index < 0 || static_cast<size_t>(index) >= t.values.size()) throw Bad{"a Huffman code is invalid"};
      return t.values[static_cast<size_t>(index)];
    }
  }
  throw Bad{"a Huffman code is invalid"};
}

int Extend(int v, int size) { return size == 0 ? 0 : (v < (1 << (size - 1)) ? v - (1 << size) + 1 : v); }

void InverseDct(const int32_t in[64], uint8_t* out, int stride) {
  static const auto cosines = [] {
    std::array<float, 64> c{};
    for (int u = 0; u < 8; ++u)
      for (int x = 0; x < 8; ++x)
        c[static_cast<size_t>(u * 8 + x)] =
            static_cast<float>((u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * std::numbers::pi / 16.0));
    return c;
  }();
  float tmp[64];
  for (int v = 0; v < 8; ++v)
    for (int x = 0; x < 8; ++x) {
      float s = 0;
      for (int u = 0; u < 8; ++u) s += cosines[static_cast<size_t>(u * 8 + x)] * static_cast<float>(in[v * 8 + u]);
      tmp[v * 8 + x] = s;
    }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      float s = 0;
      for (int v = 0; v < 8; ++v) s += cosines[static_cast<size_t>(v * 8 + y)] * tmp[v * 8 + x];
      out[y * stride + x] = static_cast<uint8_t>(std::clamp(std::lround(s + 128.0f), 0L, 255L));
    }
}

}  // namespace

bool JpegDecoder::IsJpeg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<JpegDecoder::Image> JpegDecoder::Decode(std::span<const uint8_t> bytes, int maxSide, int64_t maxPixels,
                                                      std::string* error) {
  try {
    if (!IsJpeg(bytes)) throw Bad{"not a JPEG file"};
    Reader r(bytes);
    r.pos = 2;
    std::array<std::array<uint16_t, 64>, 4> quant{};
    std::array<bool, 4> quantPresent{};
    std::array<Huffman, 4> dc, ac;
    std::vector<Component> comps;
    int width = 0, height = 0, hMax = 1, vMax = 1, restartInterval = 0;
    bool frame = false, scanned = false;

    while (true) {
      uint8_t m = r.Byte();
      if (m != 0xFF) throw Bad{"a marker is expected"};
      while (m == 0xFF) m = r.Byte();
      if (m == 0xD9) break;  // end of image
      if (m >= 0xD0 && m <= 0xD7) continue;
      const int length = r.Word();
      if (length < 2) throw Bad{"a segment length is invalid"};
      const size_t end = r.pos + static_cast<size_t>(length) - 2;
      if (end > bytes.size()) throw Bad{"the file ends early"};

      if (m == 0xDB) {
        while (r.pos < end) {
          const int pq = r.Byte();
          const int id = pq & 15;
          if (id > 3) throw Bad{"a quantisation table id is invalid"};
          for (uint8_t zz : kZigZag)
            quant[static_cast<size_t>(id)][zz] = static_cast<uint16_t>((pq >> 4) ? r.Word() : r.Byte());
          quantPresent[static_cast<size_t>(id)] = true;
        }
      } else if (m == 0xC4) {
        while (r.pos < end) {
          const int tc = r.Byte();
          const int id = tc & 15;
          if (id > 3 || (tc >> 4) > 1) throw Bad{"a Huffman table id is invalid"};
          Huffman& t = (tc >> 4) == 0 ? dc[static_cast<size_t>(id)] : ac[static_cast<size_t>(id)];
          t = Huffman();
          std::array<int, 17> counts{};
          int total = 0;
          for (int len = 1; len <= 16; ++len) total += counts[static_cast<size_t>(len)] = r.Byte();
          if (total > 256) throw Bad{"a Huffman table is invalid"};
          for (int i = 0; i < total; ++i) t.values.push_back(r.Byte());
          int32_t code = 0, k = 0;
          for (int len = 1; len <= 16; ++len) {
            const int n = counts[static_cast<size_t>(len)];
            t.valPtr[static_cast<size_t>(len)] = k;
            t.minCode[static_cast<size_t>(len)] = code;
            code += n;
            k += n;
            t.maxCode[static_cast<size_t>(len)] = n ? code - 1 : -1;
            code <<= 1;
          }
          t.present = true;
        }
      } else if (m == 0xDD) {
        restartInterval = r.Word();
      } else if (m == 0xC0 || m == 0xC1) {
        if (frame) throw Bad{"more than one frame"};
        frame = true;
        if (r.Byte() != 8) throw Bad{"only 8-bit samples are read"};
        height = r.Word();
        width = r.Word();
        const int n = r.Byte();
        if (width <= 0 || height <= 0) throw Bad{"the picture has no size"};
        if (width > maxSide || height > maxSide || int64_t(width) * height > maxPixels)
          throw Bad{"the picture is too large"};
        if (n != 1 && n != 3) throw Bad{"only grey and colour pictures are read"};
        for (int i = 0; i < n; ++i) {
          Component c;
          c.id = r.Byte();
          const int hv = r.Byte();
          c.h = hv >> 4;
          c.v = hv & 15;
          c.quant = r.Byte();
          if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quant > 3) throw Bad{"a component is invalid"};
          hMax = std::max(hMax, c.h);
          vMax = std::max(vMax, c.v);
          comps.push_back(c);
        }
        const int mcusX = (width + 8 * hMax - 1) / (8 * hMax);
        const int mcusY = (height + 8 * vMax - 1) / (8 * vMax);
        for (Component& c : comps) {
          c.planeWidth = mcusX * c.h * 8;
          c.planeHeight = mcusY * c.v * 8;
          c.plane.assign(static_cast<size_t>(c.planeWidth) * static_cast<size_t>(c.planeHeight), 0);
        }
      } else if ((m >= 0xC2 && m <= 0xC3) || (m >= 0xC5 && m <= 0xCF && m != 0xC8 && m != 0xCC)) {
        throw Bad{"only baseline pictures are read"};
      } else if (m == 0xDA) {
        if (!frame) throw Bad{"a scan comes before the frame"};
        const int ns = r.Byte();
        if (ns < 1 || ns > static_cast<int>(comps.size())) throw Bad{"a scan is invalid"};
        std::vector<Component*> scan;
        for (int i = 0; i < ns; ++i) {
          const int id = r.Byte();
          const int tables = r.Byte();
          auto it = std::find_if(comps.begin(), comps.end(), [id](const Component& c) { return c.id == id; });
          if (it == comps.end() || (tables >> 4) > 3 || (tables & 15) > 3) throw Bad{"a scan is invalid"};
          it->dcTable = tables >> 4;
          it->acTable = tables & 15;
          if (!quantPresent[static_cast<size_t>(it->quant)]) throw Bad{"a quantisation table is missing"};
          scan.push_back(&*it);
        }
        r.pos = end;  // spectral selection and approximation are fixed in baseline
        for (Component& c : comps) c.dcPred = 0;
        BitReader bits(r);
        int32_t block[64];
        auto decodeBlock = [&](Component& c, int bx, int by) {
          std::fill(std::begin(block), std::end(block), 0);
          const std::array<uint16_t, 64>& q = quant[static_cast<size_t>(c.quant)];
          const int s = DecodeSymbol(bits, dc[static_cast<size_t>(c.dcTable)]);
          if (s > 11) throw Bad{"a DC value is invalid"};
          // Kept within what 8-bit samples can need, so a hostile file cannot overflow the sum.
          c.dcPred = std::clamp(c.dcPred + Extend(bits.Bits(s), s), -4096, 4096);
          block[0] = c.dcPred * q[0];
          for (int k = 1; k < 64;) {
            const int rs = DecodeSymbol(bits, ac[static_cast<size_t>(c.acTable)]);
            const int run = rs >> 4, size = rs & 15;
            if (size == 0) {
              if (run != 15) break;
              k += 16;
              continue;
            }
            k += run;
            if (k > 63) throw Bad{"an AC run is invalid"};
            block[kZigZag[static_cast<size_t>(k)]] = Extend(bits.Bits(size), size) * q[kZigZag[static_cast<size_t>(k)]];
            ++k;
          }
          if (bx * 8 + 8 > c.planeWidth || by * 8 + 8 > c.planeHeight) return;  // padding block of a lone scan
          InverseDct(block, &c.plane[static_cast<size_t>(by * 8) * c.planeWidth + bx * 8], c.planeWidth);
        };
        int untilRestart = restartInterval;
        auto restartCheck = [&] {
          if (restartInterval == 0) return;
          if (untilRestart == 0) {
            bits.Restart();
            for (Component& c : comps) c.dcPred = 0;
            untilRestart = restartInterval;
          }
          --untilRestart;
        };
        if (ns == 1) {
          Component& c = *scan[0];
          const int blocksX = ((width * c.h + hMax - 1) / hMax + 7) / 8;
          const int blocksY = ((height * c.v + vMax - 1) / vMax + 7) / 8;
          for (int by = 0; by < blocksY; ++by)
            for (int bx = 0; bx < blocksX; ++bx) {
              restartCheck();
              decodeBlock(c, bx, by);
            }
        } else {
          const int mcusX = (width + 8 * hMax - 1) / (8 * hMax);
          const int mcusY = (height + 8 * vMax - 1) / (8 * vMax);
          for (int my = 0; my < mcusY; ++my)
            for (int mx = 0; mx < mcusX; ++mx) {
              restartCheck();
              for (Component* c : scan)
                for (int y = 0; y < c->v; ++y)
                  for (int x = 0; x < c->h; ++x) decodeBlock(*c, mx * c->h + x, my * c->v + y);
            }
        }
        scanned = true;
        // Continue after the marker that ended the data (the next segment or the end of the image).
        if (bits.marker() == 0xD9) break;
        if (bits.marker() != 0) {
          // The marker's bytes were consumed; step back so the loop reads it again.
          r.pos -= 2;
          if (bytes[r.pos] != 0xFF) throw Bad{"a marker is expected"};
        } else {
          // Skip to the next marker.
          while (!r.AtEnd() && !(bytes[r.pos] == 0xFF && r.pos + 1 < bytes.size() && bytes[r.pos + 1] != 0 &&
                                 bytes[r.pos + 1] != 0xFF))
            ++r.pos;
          if (r.AtEnd()) break;
        }
        continue;
      }
      r.pos = end;
    }
    if (!scanned) throw Bad{"the file has no picture data"};

    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        auto sample = [&](const Component& c) {
          const int sx = x * c.h / hMax, sy = y * c.v / vMax;
          return static_cast<float>(c.plane[static_cast<size_t>(sy) * c.planeWidth + sx]);
        };
        Color32& p = image.pixels[static_cast<size_t>(y) * width + x];
        if (comps.size() == 1) {
          const auto g = static_cast<uint8_t>(sample(comps[0]));
          p = Color32(g, g, g, 255);
          continue;
        }
        const float Y = sample(comps[0]), cb = sample(comps[1]) - 128.0f, cr = sample(comps[2]) - 128.0f;
        auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
        p = Color32(channel(Y + 1.402f * cr), channel(Y - 0.344136f * cb - 0.714136f * cr), channel(Y + 1.772f * cb),
                    255);
      }
    return image;
  } catch (const Bad& bad) {
    if (error != nullptr) *error = bad.reason;
    return std::nullopt;
  }
}

}  // namespace engine
