#pragma once
// The server directory's answer record, read by name from the answer's JSON text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Missing keys keep these defaults; texts are none when missing or null.
struct GameStartJsonObject {
  bool succ = false;
  int32_t err = 0;
  std::optional<std::string> bd_url;
  std::optional<std::string> s_url;
  int64_t uid = 0;
  std::optional<std::string> au_k;
  std::optional<std::string> s_h_url;
  std::optional<std::string> up_icon;
  std::optional<std::string> down_icon;
  std::optional<std::string> ext0;
  std::optional<std::string> c_d_url;
  int32_t err_t = 0;
  std::optional<std::string> mf_d;
  std::optional<std::string> hv_uid;
  std::optional<std::string> pay_url;
  bool crn = false;
  int32_t c_bundle = 0;
  int32_t sid = 0;
  std::optional<std::string> feed_url;
  bool auto_gc = true;
  int32_t bundle_size = 0;

  // The record of a JSON object; unknown keys are ignored. None, with the reason in `error`, for text that is not
  // a JSON object or a known key whose value has the wrong type or range: the answer counts as unreadable.
  static std::optional<GameStartJsonObject> Parse(std::string_view text, std::string* error = nullptr);
};
