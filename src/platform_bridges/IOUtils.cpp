/*
 * Wraps folder and picture-file operations for the scripts, with failures reported as exceptions
 * or as false depending on the method.
 */
#include "platform_bridges/IOUtils.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/io/AtomicFile.h"
#include "engine/render/JpegEncoder.h"
#include "engine/render/Texture2D.h"
#include "foundation/Logger.h"

std::string IOUtils::DirectoryCreate(const std::string& path) {
  std::filesystem::create_directories(path);
  // Normalising works on the text alone: "/data/a/../b" becomes "/data/b".
  return std::filesystem::absolute(path).lexically_normal().string();
}

bool IOUtils::DirectoryExists(const std::string& path) {
  // The error_code overload makes a failed query answer false instead of throwing.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

bool IOUtils::WriteBytesToFile(const std::string& path, const engine::Texture2D& texture) {
  // Encoding comes first, so a failure here leaves the existing file untouched.
  const std::vector<uint8_t> jpeg = engine::JpegEncoder::Encode(texture);
  if (jpeg.empty()) throw std::invalid_argument("the texture cannot be encoded as JPEG");
  const engine::IoResult written = engine::AtomicFile::WriteAtomic(path, jpeg);
  if (!written) {
    Logger::LogError("Failed to write bytes to file: " + path + ", " + written.message);
    return false;
  }
  return true;
}
