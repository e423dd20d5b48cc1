#pragma once
// Right-to-left shaper: Arabic letter forms, ligatures and digit shapes, then visual reordering.
#include <string>
#include <string_view>

namespace engine {

class RtlShaper {
 public:
  // Converts one run of logical-order text for display in a right-to-left paragraph:
  // letters take their joined forms (lam-alef becomes one ligature), European digits become
  // Arabic-Indic ones where the preceding strong letter is Arabic (or nothing precedes them),
  // and the run is reordered into visual order with mirrored brackets.
  // The run may hold any unit, U+0000 included; on a shaping failure it is logged and
  // returned unchanged.
  static std::u16string Convert(std::u16string_view run);
};

}  // namespace engine
