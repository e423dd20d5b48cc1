#pragma once
// File operations the scripts use for head images: folders and writing a picture file.
#include <string>

namespace engine {
class Texture2D;
}

class IOUtils {
 public:
  // Creates the folder and its parents; answers the folder's full path. Failures reach the caller.
  static std::string DirectoryCreate(const std::string& path);
  static bool DirectoryExists(const std::string& path);
  // Writes the texture as a JPEG file, replacing any file there (never leaving half a file). A texture that
  // cannot be encoded throws std::invalid_argument; a write failure is logged and gives false.
  static bool WriteBytesToFile(const std::string& path, const engine::Texture2D& texture);
};
