#pragma once
// Copies a file of the application package into the local resource folder, as its name + "@@", through
// the client's Java layer (class com.vantorplay.Reader), and owns the copy until Dispose.
#include <optional>
#include <string>

namespace Vantor {

class BytesLoader {
 public:
  static constexpr const char* kReaderClass = "com.vantorplay.Reader";
  static constexpr const char* kCopySuffix = "@@";

  // Copies the package file named by the last element of path; a null path copies nothing. A failed copy
  // (or a name unfit for a path) is logged and leaves outFile() none.
  explicit BytesLoader(const std::optional<std::string>& path);
  // Disposes: the copy is owned by this object.
  ~BytesLoader();
  BytesLoader(const BytesLoader&) = delete;
  BytesLoader& operator=(const BytesLoader&) = delete;

  // The path of the copy, none when there is none.
  const std::optional<std::string>& outFile() const { return outFile_; }
  // Once only: deletes the copy and forgets it.
  void Dispose();

  // Opens the Java reader with the running activity, once; nothing while there is no activity.
  static void EnsureReader();
  static bool HasReader();
  // Forgets the opened reader.
  static void ResetForTests();

 private:
  std::optional<std::string> outFile_;
  bool disposed_ = false;
};

}  // namespace Vantor
