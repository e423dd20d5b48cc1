#pragma once
// Form fields of a POST: sent URL-encoded, or as a multipart form once a binary part is added.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class WebForm {
 public:
  struct Part {
    std::string name;
    std::string data;
    bool binary = false;
    std::string fileName;     // binary parts only
    std::string contentType;  // binary parts only
  };

  void AddField(std::string name, std::string value);
  // A binary part makes the whole form multipart; the defaults are those of a plain file field.
  void AddBinaryData(std::string name, std::vector<uint8_t> data, std::string fileName = "file.dat",
                     std::string contentType = "application/octet-stream");

  bool multipart() const { return multipart_; }
  const std::vector<Part>& parts() const { return parts_; }
  bool empty() const { return parts_.empty(); }

  // "name=value&..." with names and values percent-encoded (text fields only).
  std::string UrlEncoded() const;

 private:
  std::vector<Part> parts_;
  bool multipart_ = false;
};

}  // namespace engine
