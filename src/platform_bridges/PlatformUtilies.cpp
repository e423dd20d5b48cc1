/*
 * Loads picture files into textures and passes clipboard, sharing, picker, deep link and scanner
 * requests to static Java methods. Loading checks the file, decodes it by content and narrows wide
 * pictures; textures for scripts are also held in scriptTextures. In the other direction, the
 * three receiver components pass a message through ForwardState to the Notify function or
 * WechatShareCallback, which calls the stored callback. Photo and messenger callbacks serve one
 * answer, while the replay callback stays armed until recording or broadcast is stopped.
 */
#include "platform_bridges/PlatformUtilies.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/JpegDecoder.h"
#include "engine/text/Utf8.h"
#include "foundation/Logger.h"
#include "foundation/Utils.h"
#include "script_host/Lua.h"

using Vantor::Utils;

namespace {

// Does nothing when no object has that name, so the stop and answer functions may run without a
// receiver.
void DestroyObject(const char* name) {
  if (engine::GameObject* receiver = engine::GameObject::Find(name)) engine::Object::Destroy(receiver);
}

// The text argument of a receiver's message; other argument types give an empty text.
bool ForwardState(std::string_view method, const engine::MessageArg& arg, void (*forward)(const std::string&)) {
  // The three receivers share this method name, so only the function passed in decides whose
  // callback gets the text. Other messages are reported as unhandled.
  if (method != "ReplayStateCallback") return false;
  const std::string* text = std::get_if<std::string>(&arg);
  forward(text != nullptr ? *text : std::string());
  return true;
}

}  // namespace

std::shared_ptr<engine::Texture2D> PlatformUtilies::LoadImageAsTexture(const std::string& path) {
  try {
    std::error_code ec;
    // The error_code overload keeps a failed file query from throwing; it simply counts as no
    // regular file.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return nullptr;
    if (bytes.empty()) return nullptr;
    // The 1x1 size is only a start: the JPEG branch resizes the texture to the decoded picture
    // before setting its pixels.
    auto texture = std::make_shared<engine::Texture2D>(1, 1);
    std::string error;
    // The format is recognised from the bytes, so a JPEG with a misleading file extension still
    // takes this branch.
    if (engine::JpegDecoder::IsJpeg(bytes)) {
      std::optional<engine::JpegDecoder::Image> image =
          engine::JpegDecoder::Decode(bytes, engine::Texture2D::kMaxSide, engine::Texture2D::kMaxPixels, &error);
      if (!image || !texture->Resize(image->width, image->height)) {
        Logger::LogWarning("LoadImageAsTexture: " + path + ": " + error);
        return nullptr;
      }
      // The texture keeps its bottom row first.
      std::vector<engine::Color32> rows(image->pixels.size());
      // Row y is copied to row height - 1 - y: with three rows, 0 goes to 2, 1 stays and 2 goes to
      // 0.
      const size_t w = static_cast<size_t>(image->width);
      for (size_t y = 0; y < static_cast<size_t>(image->height); ++y)
        std::copy_n(image->pixels.begin() + static_cast<std::ptrdiff_t>(y * w), w,
                    rows.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(image->height) - 1 - y) * w));
      texture->SetPixels32(rows);
    } else if (!texture->LoadImage(bytes, &error)) {
      Logger::LogWarning("LoadImageAsTexture: " + path + ": " + error);
      return nullptr;
    }
    const int width = texture->width();
    // The height shrinks by the same ratio and is truncated: 3000x1000 becomes 1024x341, while
    // 4096x3 would give 0 and is raised to 1. The product is computed in 64 bits so that a tall
    // picture cannot overflow int.
    if (width > kMaxImageWidth) {
      // At least one row: a very flat picture would otherwise scale to nothing.
      const int height = std::max(1, static_cast<int>(int64_t(texture->height()) * kMaxImageWidth / width));
      Lua::BilinearScaleTexture(*texture, kMaxImageWidth, height);
    }
    return texture;
  } catch (const std::exception& e) {
    Logger::LogWarning("LoadImageAsTexture: " + path + ": " + e.what());
    return nullptr;
  }
}

engine::Texture2D* PlatformUtilies::LoadImageAsTextureForScript(const std::string& path) {
  // Each call first releases the textures that have been destroyed since the last one; otherwise
  // the list would keep their shared pointers for good.
  std::erase_if(scriptTextures, [](const std::shared_ptr<engine::Texture2D>& t) { return !t->IsAlive(); });
  std::shared_ptr<engine::Texture2D> texture = LoadImageAsTexture(path);
  if (texture == nullptr) return nullptr;
  scriptTextures.push_back(texture);
  // The raw pointer does not own the texture; the entry just added to scriptTextures keeps it
  // allocated.
  return texture.get();
}

void PlatformUtilies::LaunchImageChooser(const std::string& a, const std::string& b) {
  Utils::ExecutionAndroidApi(kImageBridge, "getLocalImagePath", {a, b});
}

std::string PlatformUtilies::Utf16BigEndian(std::string_view text) {
  // Each 16-bit unit becomes two bytes, high byte first, with no byte order mark: "A" gives 00 41,
  // and a character outside the basic plane gives four bytes through its surrogate pair. The
  // result may hold zero bytes, so its length must travel with it.
  const std::u16string units = engine::Utf8::ToUtf16(text);
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u >> 8));
    bytes.push_back(static_cast<char>(u & 0xff));
  }
  return bytes;
}

void PlatformUtilies::setClipboardContent(const std::string& content) {
  if (content.empty()) return;
  try {
    Utils::ExecutionAndroidApi(kUtilityBridge, "setClipboardContent", {Utf16BigEndian(content)});
  } catch (const std::exception& e) {
    Logger::LogWarning(std::string("setClipboardContent failed: ") + e.what());
  }
}

void PlatformUtilies::shareContent(const std::string& title, const std::string& content) {
  auto bytesOrNull = [](const std::string& text) {
    return text.empty() ? engine::JavaValue() : engine::JavaValue(Utf16BigEndian(text));
  };
  try {
    // Unlike the clipboard call, this one is made even when both texts are empty.
    Utils::ExecutionAndroidApi(kUtilityBridge, "shareContent", {bytesOrNull(title), bytesOrNull(content)});
  } catch (const std::exception& e) {
    Logger::LogWarning(std::string("shareContent failed: ") + e.what());
  }
}

std::string PlatformUtilies::GetDeepLinkPath() {
  return Utils::ExecutionAndroidApi<std::string>(kGoogleBridge, "GetDeepLinkPath");
}

void PlatformUtilies::ScanAndroidFile(const std::string& path) {
  Utils::ExecutionAndroidApi(kImageBridge, "scanFile", {path});
}

void PlatformUtilies::StopRecording() {
  replayCallback = nullptr;
  DestroyObject(kReplayObject);
}

void PlatformUtilies::StopBroadcast() {
  // Broadcast and recording share one callback and one receiver object, so stopping either ends
  // both.
  replayCallback = nullptr;
  DestroyObject(kReplayObject);
}

void PlatformUtilies::NotifyReplayState(const std::string& state) {
  if (replayCallback) replayCallback(state);
}

void PlatformUtilies::NotifPhotoState(const std::string& state) {
  // Taken out first: the callback may arm a new one.
  TextCallback callback = std::move(photoCallback);
  // A move does not promise to leave the source empty, so the slot is cleared explicitly; a second
  // answer then finds no callback.
  photoCallback = nullptr;
  if (callback) callback(state);
  // The receiver goes away after the callback has run, even when no callback was armed.
  DestroyObject(kPhotoObject);
}

void PlatformUtilies::WechatShareCallback(const std::string& state) {
  TextCallback callback = std::move(weChatCallback);
  weChatCallback = nullptr;
  if (callback) callback(state);
  DestroyObject(kWeChatObject);
}

bool GameReplayBehavior::ReceiveMessage(std::string_view method, const engine::MessageArg& arg) {
  return ForwardState(method, arg, &PlatformUtilies::NotifyReplayState);
}

bool GamePhotoBehavior::ReceiveMessage(std::string_view method, const engine::MessageArg& arg) {
  return ForwardState(method, arg, &PlatformUtilies::NotifPhotoState);
}

bool GameWeChatBehavior::ReceiveMessage(std::string_view method, const engine::MessageArg& arg) {
  return ForwardState(method, arg, &PlatformUtilies::WechatShareCallback);
}
