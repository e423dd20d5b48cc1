#pragma once
// Reads and writes JSON arrays of records (records convert through nlohmann's from_json/to_json).
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vantor {

class JsonHelper {
 public:
  // The record list under the single key "array", the form a bare array is read in.
  template <class T>
  struct Wrapper {
    std::vector<T> array;
  };

  // Reads the text as a JSON array of records of T by reading "{\"array\": " + text + "}".
  // A text that is not such an array answers nullopt, with the reader's message in *error.
  template <class T>
  static std::optional<std::vector<T>> GetJsonArray(std::string_view text, std::string* error = nullptr) {
    std::string wrapped;
    wrapped.reserve(text.size() + 12);
    wrapped.append("{\"array\": ").append(text).append("}");
    try {
      const nlohmann::json document = nlohmann::json::parse(wrapped);
      Wrapper<T> wrapper;
      from_json(document, wrapper);
      return std::move(wrapper.array);
    } catch (const std::exception& failure) {
      if (error != nullptr) *error = failure.what();
      return std::nullopt;
    }
  }

  // Reads an outer array of inner arrays by cutting the text at brackets: each inner array runs from
  // a "[" to the next "]". Any failure (an unclosed inner array, no inner array, an inner array that
  // does not read) answers the empty list, and nothing is reported.
  template <class T>
  static std::vector<std::vector<T>> GetJsonArrays(std::string_view text) {
    std::vector<std::vector<T>> lists;
    const auto pieces = CutInnerArrays(text);
    if (!pieces) return lists;
    for (std::string_view piece : *pieces) {
      auto list = GetJsonArray<T>(piece);
      if (!list) return {};
      lists.push_back(std::move(*list));
    }
    return lists;
  }

  // "[" + each record's JSON text joined by "," + "]"; "[]" for an empty list.
  template <class T>
  static std::string ToJsonArray(const std::vector<T>& list) {
    std::string text = "[";
    for (size_t i = 0; i < list.size(); ++i) {
      if (i > 0) text += ',';
      text += Dump(nlohmann::json(list[i]));
    }
    text += ']';
    return text;
  }

  // The inner array texts found by GetJsonArrays' cutting, or nullopt when the cut fails.
  static std::optional<std::vector<std::string_view>> CutInnerArrays(std::string_view text);

 private:
  // Invalid UTF-8 in strings is written as U+FFFD instead of failing.
  static std::string Dump(const nlohmann::json& value);
};

template <class T>
void from_json(const nlohmann::json& json, JsonHelper::Wrapper<T>& wrapper) {
  json.at("array").get_to(wrapper.array);
}

template <class T>
void to_json(nlohmann::json& json, const JsonHelper::Wrapper<T>& wrapper) {
  json = nlohmann::json{{"array", wrapper.array}};
}

}  // namespace Vantor
