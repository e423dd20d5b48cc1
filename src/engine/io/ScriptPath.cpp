/*
 * Turns a path given by a script into an absolute path under the data folder, or refuses it with a
 * reason. Resolve checks the text first, then finds the folder's canonical form, walks the path
 * part by part through the file system, and compares the end point with the folder. Paths are
 * handled as lists of parts, so comparisons never work on raw characters. Confine wraps Resolve
 * for callers that want an exception instead of an empty result.
 */
#include "engine/io/ScriptPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/io/Application.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr size_t kShownLength = 200;

// The parts between slashes, without empty and "." parts.
std::vector<std::string> Parts(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out;
}

// The parts after `root`'s when `parts` starts with them.
std::optional<std::vector<std::string>> After(const std::vector<std::string>& parts,
                                              const std::vector<std::string>& root) {
  // Whole parts are compared, so "/data2/x" is not under "/data". Equal lists give an empty list
  // rather than nullopt, so the folder itself counts as inside.
  if (parts.size() < root.size()) return std::nullopt;
  for (size_t i = 0; i < root.size(); ++i) {
    if (parts[i] != root[i]) return std::nullopt;
  }
  return std::vector<std::string>(parts.begin() + static_cast<std::ptrdiff_t>(root.size()), parts.end());
}

std::optional<std::string> ReadLink(const std::string& path) {
  // One byte more than the limit: readlink cuts a long target without an error, so a count of 4097
  // reveals one that does not fit, while 4096 still passes.
  std::string target(ScriptPath::kMaxLength + 1, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n < 0 || static_cast<size_t>(n) > ScriptPath::kMaxLength) return std::nullopt;
  target.resize(static_cast<size_t>(n));
  return target;
}

}  // namespace

std::optional<std::string> ScriptPath::Resolve(std::string_view path, std::string* reason) {
  const auto refuse = [reason](const std::string& why) -> std::optional<std::string> {
    if (reason != nullptr) *reason = why;
    return std::nullopt;
  };
  if (path.empty()) return std::string();
  if (path.find('\0') != std::string_view::npos) return refuse("it holds a NUL byte");
  if (path.size() > kMaxLength) return refuse("it is longer than " + std::to_string(kMaxLength) + " bytes");
  const std::vector<std::string> parts = Parts(path);
  // Folding "link/.." as text would just drop the link, while the system goes to the parent of the
  // link's target.
  for (const std::string& part : parts) {
    if (part == "..") return refuse("it climbs with \"..\"");
  }

  const std::string given = Application::persistentDataPath();
  std::error_code ec;
  // weakly_canonical also accepts a folder whose last parts do not exist yet. The walk starts from
  // this form and is compared with it at the end.
  const fs::path canonical = fs::weakly_canonical(fs::path(given), ec);
  if (given.empty() || ec) return refuse("the data folder cannot be resolved");
  const std::vector<std::string> root = Parts(canonical.string());

  std::vector<std::string> rest = parts;
  if (path.front() == '/') {
    // Either spelling of the folder: as the scripts read it (Application.persistentDataPath) or with its own
    // links resolved.
    std::optional<std::vector<std::string>> inside = After(parts, Parts(fs::path(given).lexically_normal().string()));
    if (!inside) inside = After(parts, root);
    if (!inside) return refuse("it lies outside the data folder");
    // With `given` "/data" resolving to "/mnt/d", both "/data/x" and "/mnt/d/x" leave {x}, which
    // the walk then puts under /mnt/d.
    rest = std::move(*inside);
  }

  // Walks from the folder as the system would, following each link; below a part that does not exist there
  // is nothing left to follow.
  std::vector<std::string> resolved = root;
  std::deque<std::string> todo(rest.begin(), rest.end());
  int links = 0;
  bool missing = false;
  while (!todo.empty()) {
    std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == "..") {  // only from a link's target
      if (!resolved.empty()) resolved.pop_back();
      continue;
    }
    resolved.push_back(std::move(part));
    if (missing) continue;
    const std::string current = Join(resolved);
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) {
      missing = true;
      continue;
    }
    if (!S_ISLNK(status.st_mode)) continue;
    // Forty links pass and the next is refused, which also ends a loop such as a link to itself.
    if (++links > kMaxLinks) return refuse("it passes too many links");
    const std::optional<std::string> target = ReadLink(current);
    if (!target) return refuse("a link in it cannot be read");
    // The link's name gives way to its target, read from the link's directory: /data/a/l pointing
    // to "../b" leaves {data, a}, then ".." and "b" make /data/b. An absolute target starts again
    // from the root.
    resolved.pop_back();
    if (!target->empty() && target->front() == '/') resolved.clear();
    const std::vector<std::string> targetParts = Parts(*target);
    todo.insert(todo.begin(), targetParts.begin(), targetParts.end());
  }
  // Only the end point is compared, so a target that leaves the folder and comes back in is
  // accepted.
  if (!After(resolved, root)) return refuse("a link in it leads out of the data folder");
  return Join(resolved);
}

std::string ScriptPath::Confine(std::string_view path) {
  std::string reason;
  std::optional<std::string> resolved = Resolve(path, &reason);
  if (!resolved) throw ScriptPathRefused(Refusal(path, reason));
  return *resolved;
}

std::string ScriptPath::Refusal(std::string_view path, std::string_view reason) {
  std::string shown;
  for (size_t i = 0; i < path.size() && i < kShownLength; ++i) {
    // As a signed char, a byte from 0x80 up would be negative and pass the `< 0x20` test, so UTF-8
    // text would come out escaped.
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c == '\0') {
      shown += "\\0";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else if (c == '"' || c == '\\') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (path.size() > kShownLength) shown += "...";
  return "the path \"" + shown + "\" is refused: " + std::string(reason);
}

}  // namespace engine
