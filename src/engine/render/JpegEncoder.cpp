#include "engine/render/JpegEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>

#include "engine/render/Texture2D.h"

namespace engine {
namespace {

constexpr std::array<uint8_t, 64> kZigZag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The usual base quantisers for luminance and chrominance, in row order.
constexpr std::array<uint8_t, 64> kLumaQuant = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                                14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                                18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                                49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<uint8_t, 64> kChromaQuant = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                                  24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Flat Huffman tables: every DC size class gets a 4-bit code and every AC symbol (end of block, run of 16
// zeros, and each run 0-15 with size 1-10) an 8-bit code. Less compact than tuned tables, but valid for any
// picture and shared by both colour kinds.
struct HuffmanTable {
  std::vector<uint8_t> symbols;
  int length = 0;
  std::array<uint16_t, 256> code{};
  std::array<uint8_t, 256> size{};
};

HuffmanTable MakeTable(std::vector<uint8_t> symbols, int length) {
  HuffmanTable t;
  t.symbols = std::move(symbols);
  t.length = length;
  uint16_t next = 0;
  for (uint8_t s : t.symbols) {
    t.code[s] = next++;
    t.size[s] = static_cast<uint8_t>(length);
  }
  return t;
}

const HuffmanTable& DcTable() {
  static const HuffmanTable table = [] {
    std::vector<uint8_t> symbols;
    for (uint8_t s = 0; s <= 11; ++s) symbols.push_back(s);
    return MakeTable(std::move(symbols), 4);
  }();
  return table;
}

const HuffmanTable& AcTable() {
  static const HuffmanTable table = [] {
    std::vector<uint8_t> symbols = {0x00, 0xF0};
    for (int run = 0; run < 16; ++run)
      for (int sz = 1; sz <= 10; ++sz) symbols.push_back(static_cast<uint8_t>(run << 4 | sz));
    return MakeTable(std::move(symbols), 8);
  }();
  return table;
}

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
      acc_ = static_cast<uint8_t>(acc_ << 1 | ((bits >> i) & 1u));
      if (++filled_ == 8) Flush();
    }
  }
  // Pads the last byte with ones, as the format asks.
  void Finish() {
    while (filled_ != 0) Put(1, 1);
  }

 private:
  void Flush() {
    out_.push_back(acc_);
    if (acc_ == 0xFF) out_.push_back(0x00);  // a data byte 0xFF is stuffed so it cannot read as a marker
    acc_ = 0;
    filled_ = 0;
  }
  std::vector<uint8_t>& out_;
  uint8_t acc_ = 0;
  int filled_ = 0;
};

// Bits needed for |v| and the value's bit pattern in that many bits (negatives as v - 1).
int SizeOf(int v) {
  int n = 0;
  for (int a = std::abs(v); a != 0; a >>= 1) ++n;
  return n;
}
uint32_t BitsOf(int v, int size) {
  return static_cast<uint32_t>(v >= 0 ? v : v + (1 << size) - 1) & ((1u << size) - 1u);
}

void Marker(std::vector<uint8_t>& out, uint8_t code) {
  out.push_back(0xFF);
  out.push_back(code);
}
void Word(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

std::array<uint8_t, 64> Scaled(const std::array<uint8_t, 64>& base, int quality) {
  const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  std::array<uint8_t, 64> q{};
  for (size_t i = 0; i < 64; ++i) q[i] = static_cast<uint8_t>(std::clamp((base[i] * scale + 50) / 100, 1, 255));
  return q;
}

void WriteHuffman(std::vector<uint8_t>& out, const HuffmanTable& t, uint8_t classAndId) {
  Marker(out, 0xC4);
  Word(out, 2 + 1 + 16 + static_cast<int>(t.symbols.size()));
  out.push_back(classAndId);
  for (int len = 1; len <= 16; ++len) out.push_back(len == t.length ? static_cast<uint8_t>(t.symbols.size()) : 0);
  out.insert(out.end(), t.symbols.begin(), t.symbols.end());
}

// Separable 8x8 forward DCT of level-shifted samples.
void ForwardDct(const float in[64], float out[64]) {
  static const auto cosines = [] {
    std::array<float, 64> c{};
    for (int u = 0; u < 8; ++u)
      for (int x = 0; x < 8; ++x)
        c[static_cast<size_t>(u * 8 + x)] =
            static_cast<float>((u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * std::numbers::pi / 16.0));
    return c;
  }();
  float tmp[64];
  for (int y = 0; y < 8; ++y)
    for (int u = 0; u < 8; ++u) {
      float s = 0;
      for (int x = 0; x < 8; ++x) s += cosines[static_cast<size_t>(u * 8 + x)] * in[y * 8 + x];
      tmp[y * 8 + u] = s;
    }
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      float s = 0;
      for (int y = 0; y < 8; ++y) s += cosines[static_cast<size_t>(v * 8 + y)] * tmp[y * 8 + u];
      out[v * 8 + u] = s;
    }
}

void EncodeBlock(BitWriter& bits, const float samples[64], const std::array<uint8_t, 64>& quant, int& previousDc) {
  float coefficients[64];
  ForwardDct(samples, coefficients);
  int zz[64];
  for (int i = 0; i < 64; ++i) {
    const int pos = kZigZag[static_cast<size_t>(i)];
    zz[i] = static_cast<int>(std::lround(coefficients[pos] / quant[static_cast<size_t>(pos)]));
  }
  const HuffmanTable& dc = DcTable();
  const HuffmanTable& ac = AcTable();
  // Quantised values stay within the baseline ranges (DC difference 11 bits, AC 10 bits) for 8-bit input.
  const int diff = zz[0] - previousDc;
  previousDc = zz[0];
  const int dcSize = SizeOf(diff);
  bits.Put(dc.code[static_cast<size_t>(dcSize)], dc.size[static_cast<size_t>(dcSize)]);
  if (dcSize > 0) bits.Put(BitsOf(diff, dcSize), dcSize);
  int run = 0;
  for (int i = 1; i < 64; ++i) {
    const int v = std::clamp(zz[i], -1023, 1023);
    if (v == 0) {
      ++run;
      continue;
    }
    while (run >= 16) {
      bits.Put(ac.code[0xF0], ac.size[0xF0]);
      run -= 16;
    }
    const int size = SizeOf(v);
    const size_t symbol = static_cast<size_t>(run << 4 | size);
    bits.Put(ac.code[symbol], ac.size[symbol]);
    bits.Put(BitsOf(v, size), size);
    run = 0;
  }
  if (run > 0) bits.Put(ac.code[0x00], ac.size[0x00]);
}

}  // namespace

std::vector<uint8_t> JpegEncoder::Encode(const Texture2D& texture, int quality) {
  const int width = texture.width();
  const int height = texture.height();
  const std::vector<Color32>& pixels = texture.GetPixels32();
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return {};
  quality = std::clamp(quality, 1, 100);
  const std::array<uint8_t, 64> lumaQ = Scaled(kLumaQuant, quality);
  const std::array<uint8_t, 64> chromaQ = Scaled(kChromaQuant, quality);

  std::vector<uint8_t> out;
  Marker(out, 0xD8);
  // JFIF header: version 1.1, no density unit, 1:1, no thumbnail.
  Marker(out, 0xE0);
  static constexpr uint8_t kJfif[] = {0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  out.insert(out.end(), std::begin(kJfif), std::end(kJfif));
  for (uint8_t id = 0; id < 2; ++id) {
    Marker(out, 0xDB);
    Word(out, 2 + 65);
    out.push_back(id);
    const std::array<uint8_t, 64>& q = id == 0 ? lumaQ : chromaQ;
    for (uint8_t pos : kZigZag) out.push_back(q[pos]);
  }
  Marker(out, 0xC0);
  Word(out, 8 + 3 * 3);
  out.push_back(8);
  Word(out, height);
  Word(out, width);
  out.push_back(3);
  for (uint8_t c = 1; c <= 3; ++c) {
    out.push_back(c);
    out.push_back(0x11);
    out.push_back(c == 1 ? 0 : 1);
  }
  WriteHuffman(out, DcTable(), 0x00);
  WriteHuffman(out, AcTable(), 0x10);
  Marker(out, 0xDA);
  Word(out, 6 + 2 * 3);
  out.push_back(3);
  for (uint8_t c = 1; c <= 3; ++c) {
    out.push_back(c);
    out.push_back(0x00);  // both kinds share the tables
  }
  out.push_back(0);
  out.push_back(63);
  out.push_back(0);

  BitWriter bits(out);
  int previous[3] = {0, 0, 0};
  float y[64], cb[64], cr[64];
  for (int by = 0; by < height; by += 8) {
    for (int bx = 0; bx < width; bx += 8) {
      for (int j = 0; j < 8; ++j) {
        // Rows run top to bottom in the file; the texture keeps its bottom row first. Edges repeat.
        const int row = height - 1 - std::min(by + j, height - 1);
        for (int i = 0; i < 8; ++i) {
          const Color32& p = pixels[static_cast<size_t>(row) * width + std::min(bx + i, width - 1)];
          const float r = p.r, g = p.g, b = p.b;
          y[j * 8 + i] = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
          cb[j * 8 + i] = -0.168736f * r - 0.331264f * g + 0.5f * b;
          cr[j * 8 + i] = 0.5f * r - 0.418688f * g - 0.081312f * b;
        }
      }
      EncodeBlock(bits, y, lumaQ, previous[0]);
      EncodeBlock(bits, cb, chromaQ, previous[1]);
      EncodeBlock(bits, cr, chromaQ, previous[2]);
    }
  }
  bits.Finish();
  Marker(out, 0xD9);
  return out;
}

}  // namespace engine
