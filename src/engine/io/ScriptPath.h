#pragma once
// The ruling for every path a script hands to a file operation: it resolves inside the persistent-data
// folder. A relative path is taken from the folder; an absolute one must lie under it once normalised; a ".."
// part, a NUL byte, and a link whose target leads out of the folder are refused. Scripts are downloaded code:
// on the phone the platform's sandbox keeps an app in its own folders, here this does.
//
// The standard library's file functions (LuaLibs) and every binding that takes a path call it before they
// touch the file system, and operate on the path it answers (links already resolved).
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// What a binding throws for a refused path; the binding layer turns it into a Lua error that starts with the
// binding's name.
class ScriptPathRefused : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class ScriptPath {
 public:
  // Longer paths are refused; it also bounds the work of resolving one.
  static constexpr size_t kMaxLength = 4096;
  // Links followed while resolving one path, as the system's own limit.
  static constexpr int kMaxLinks = 40;

  // The absolute path inside the data folder, with every link in it resolved; none, with the reason in
  // `reason`, for a refused path. An empty path names no file and is answered unchanged.
  static std::optional<std::string> Resolve(std::string_view path, std::string* reason = nullptr);
  // The same for bindings: throws ScriptPathRefused with the message Refusal gives.
  static std::string Confine(std::string_view path);
  // "the path "…" is refused: <reason>", the path shown with NUL and control bytes escaped.
  static std::string Refusal(std::string_view path, std::string_view reason);
};

}  // namespace engine
