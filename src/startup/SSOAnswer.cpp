/*
 * Turns the answer's JSON text into a typed record. Parse hands the parsed document to a
 * FieldReader, which fills one field per call and remembers the first failure; later reads then do
 * nothing, so a single check at the end is enough. A record filled only in part is never returned.
 */
#include "startup/SSOAnswer.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Reads one field when its key is present; false with the reason when the value does not fit the field.
// Texts are moved out of the parsed document, so the largest of them (the remote manifest) is not copied.
class FieldReader {
 public:
  // Keeps a reference, so the document must outlive the reader. Since texts are moved out, each
  // text key can be read only once.
  explicit FieldReader(Json& root) : root_(root) {}

  void Read(const char* key, bool& out) {
    Json* value = Find(key);
    if (value == nullptr) return;
    if (!value->is_boolean()) return Fail(key, "a boolean");
    out = value->get<bool>();
  }

  // The library stores parsed whole numbers from zero up as unsigned and negative ones as signed,
  // hence two range checks. For a 32-bit field 2147483647 fits and 2147483648 fails; -1 takes the
  // signed branch. 1.0 is a floating-point value and fails, as does null.
  template <typename Int>
  void Read(const char* key, Int& out) {
    Json* value = Find(key);
    if (value == nullptr) return;
    if (value->is_number_unsigned()) {
      const auto v = value->get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return Fail(key, "an integer in range");
      out = static_cast<Int>(v);
    } else if (value->is_number_integer()) {
      const auto v = value->get<int64_t>();
      if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) {
        return Fail(key, "an integer in range");
      }
      out = static_cast<Int>(v);
    } else {
      Fail(key, "an integer");
    }
  }

  void Read(const char* key, std::optional<std::string>& out) {
    Json* value = Find(key);
    if (value == nullptr) return;
    // Null is accepted for texts only and means the same as a missing key.
    if (value->is_null()) {
      out.reset();
    } else if (value->is_string()) {
      out = std::move(value->get_ref<std::string&>());
    } else {
      Fail(key, "a text");
    }
  }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  // Null stands for both a missing key and an earlier failure; in either case the caller leaves
  // its field alone.
  Json* Find(const char* key) {
    if (!ok()) return nullptr;
    auto it = root_.find(key);
    return it == root_.end() ? nullptr : &*it;
  }
  void Fail(const char* key, const char* expected) {
    error_ = std::string("answer key \"") + key + "\" is not " + expected;
  }

  Json& root_;
  std::string error_;
};

}  // namespace

std::optional<GameStartJsonObject> GameStartJsonObject::Parse(std::string_view text, std::string* error) {
  // With exceptions off, malformed text yields a discarded value, which must be tested before the
  // document is used.
  Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) {
    if (error != nullptr) *error = root.is_discarded() ? "answer is not valid JSON" : "answer is not a JSON object";
    return std::nullopt;
  }
  GameStartJsonObject out;
  FieldReader r(root);
  r.Read("succ", out.succ);
  r.Read("err", out.err);
  r.Read("bd_url", out.bd_url);
  r.Read("s_url", out.s_url);
  r.Read("uid", out.uid);
  r.Read("au_k", out.au_k);
  r.Read("s_h_url", out.s_h_url);
  r.Read("up_icon", out.up_icon);
  r.Read("down_icon", out.down_icon);
  r.Read("ext0", out.ext0);
  r.Read("c_d_url", out.c_d_url);
  r.Read("err_t", out.err_t);
  r.Read("mf_d", out.mf_d);
  r.Read("hv_uid", out.hv_uid);
  r.Read("pay_url", out.pay_url);
  r.Read("crn", out.crn);
  r.Read("c_bundle", out.c_bundle);
  r.Read("sid", out.sid);
  r.Read("feed_url", out.feed_url);
  r.Read("auto_gc", out.auto_gc);
  r.Read("bundle_size", out.bundle_size);
  if (!r.ok()) {
    if (error != nullptr) *error = r.error();
    return std::nullopt;
  }
  return out;
}
