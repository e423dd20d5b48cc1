/*
 * Malformed answers become none and fields of the wrong type become 0, false or an empty text, so
 * callers can handle bad JSON without catching exceptions.
 */
#include "platform_bridges/JavaAnswerReader.h"

#include <cmath>
#include <limits>

#include "foundation/Logger.h"

std::optional<nlohmann::json> JavaAnswerReader::Parse(std::string_view text, std::string_view what) {
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    Logger::LogWarning(std::string(what) + ": the answer is not a JSON object");
    return std::nullopt;
  }
  return parsed;
}

int32_t JavaAnswerReader::Int(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return 0;
  if (it->is_number_integer()) {
    // Unsigned values above the int64_t maximum are clamped before the cast; otherwise
    // 18446744073709551615 would turn into -1 and pass the range check below.
    const int64_t v =
        it->is_number_unsigned()
            ? static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), std::numeric_limits<int64_t>::max()))
            : it->get<int64_t>();
    // Out of range gives 0, not the nearest limit: 3000000000 reads as 0, as does the
    // floating-point 1.0.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(v);
  }
  return 0;
}

bool JavaAnswerReader::Bool(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::string JavaAnswerReader::Text(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}
