#pragma once
// Reads the JSON answers of the Java layer into fixed records: unknown keys are ignored, and a key that is
// missing or holds a value of another type gives the field type's default.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

class JavaAnswerReader {
 public:
  // The JSON object of the text; none (logged with `what`) for text that is not a JSON object.
  static std::optional<nlohmann::json> Parse(std::string_view text, std::string_view what);

  static int32_t Int(const nlohmann::json& object, const char* key);
  static bool Bool(const nlohmann::json& object, const char* key);
  static std::string Text(const nlohmann::json& object, const char* key);
};
