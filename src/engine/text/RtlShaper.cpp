/*
 * Shaping and reordering both go through ICU, each in two calls: one with no buffer to learn the
 * length, one to fill a string of that length. Shaping comes first, because joined forms depend on
 * logical neighbours; reordering then works on the shaped text. A failure at either step logs the
 * step's name and returns the input run.
 */
#include "engine/text/RtlShaper.h"

#include <unicode/ubidi.h>
#include <unicode/ushape.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/log/Log.h"

namespace engine {
namespace {

struct BidiCloser {
  void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

// Lam-alef pairs shrink to one unit, so the shaped text is never longer than the run;
// the preflight below still asks ICU rather than rely on that.
constexpr uint32_t kShapeOptions = U_SHAPE_LETTERS_SHAPE | U_SHAPE_LENGTH_GROW_SHRINK |
                                   U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_DIGITS_ALEN2AN_INIT_AL |
                                   U_SHAPE_DIGIT_TYPE_AN;

std::u16string Fail(std::u16string_view run, const char* step, UErrorCode status) {
  Log::Error(std::string("RtlShaper: ") + step + " failed: " + u_errorName(status));
  return std::u16string(run);
}

}  // namespace

std::u16string RtlShaper::Convert(std::u16string_view run) {
  if (run.empty()) return {};
  // ICU takes int32_t lengths; stopping at half the maximum leaves room for a longer result.
  if (run.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) {
    Log::Error("RtlShaper: run too long to shape");
    return std::u16string(run);
  }
  const auto length = static_cast<int32_t>(run.size());

  UErrorCode status = U_ZERO_ERROR;
  const int32_t shapedLength = u_shapeArabic(run.data(), length, nullptr, 0, kShapeOptions, &status);
  // With no buffer ICU reports overflow along with the needed length, so that status is expected
  // here. It must be cleared afterwards, as ICU calls do nothing when handed a failing status.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return Fail(run, "shaping", status);
  status = U_ZERO_ERROR;
  std::u16string shaped(static_cast<size_t>(shapedLength), u'\0');
  u_shapeArabic(run.data(), length, shaped.data(), shapedLength, kShapeOptions, &status);
  if (U_FAILURE(status)) return Fail(run, "shaping", status);

  std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_openSized(shapedLength, 0, &status));
  if (U_FAILURE(status)) return Fail(run, "reordering", status);
  // ICU keeps a pointer to shaped rather than a copy, so shaped must stay unchanged until the
  // reordering ends.
  ubidi_setPara(bidi.get(), shaped.data(), shapedLength, UBIDI_RTL, nullptr, &status);
  if (U_FAILURE(status)) return Fail(run, "reordering", status);
  const int32_t visualLength = ubidi_writeReordered(bidi.get(), nullptr, 0, UBIDI_DO_MIRRORING, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return Fail(run, "reordering", status);
  status = U_ZERO_ERROR;
  std::u16string visual(static_cast<size_t>(visualLength), u'\0');
  ubidi_writeReordered(bidi.get(), visual.data(), visualLength, UBIDI_DO_MIRRORING, &status);
  if (U_FAILURE(status)) return Fail(run, "reordering", status);
  return visual;
}

}  // namespace engine
