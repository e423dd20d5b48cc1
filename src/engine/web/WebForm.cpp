/*
 * Collects text and binary parts in one list, in the order added, and can write the text ones as a
 * URL-encoded body.
 */
#include "engine/web/WebForm.h"

#include "engine/web/Url.h"

namespace engine {

void WebForm::AddField(std::string name, std::string value) {
  parts_.push_back(Part{std::move(name), std::move(value), false, {}, {}});
}

void WebForm::AddBinaryData(std::string name, std::vector<uint8_t> data, std::string fileName,
                            std::string contentType) {
  // The string serves as a byte container here; zero bytes are kept.
  parts_.push_back(Part{std::move(name), std::string(data.begin(), data.end()), true, std::move(fileName),
                        std::move(contentType)});
  multipart_ = true;
}

std::string WebForm::UrlEncoded() const {
  std::string out;
  for (const Part& part : parts_) {
    if (part.binary) continue;
    // Each field writes at least '=', so a non-empty output means a field came before, even one
    // with an empty name and value.
    if (!out.empty()) out.push_back('&');
    out += Url::EscapeQueryValue(part.name);
    out.push_back('=');
    out += Url::EscapeQueryValue(part.data);
  }
  return out;
}

}  // namespace engine
