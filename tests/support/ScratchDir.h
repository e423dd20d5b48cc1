#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.
#include <string>
#include <string_view>
#include <vector>

namespace vtest {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  std::string operator/(std::string_view name) const { return File(name); }
  // The names of the entries directly inside, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

}  // namespace vtest
