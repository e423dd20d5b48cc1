#pragma once
// Device services for the scripts: picture files as textures, the image picker, the clipboard, the share
// sheet, the start-up deep link and the media scanner, through the Java bridge classes. Recording, broadcast,
// messenger sharing, the review prompt, album saving and the partner platform exist and do nothing here.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Texture2D.h"
#include "foundation/Callback.h"

// Result codes of the distribution channel SDKs.
struct ChannelErrors {
  static constexpr int32_t SUCCESS = 1;
  static constexpr int32_t INIT_FAIL = 10001;
  static constexpr int32_t LOGIN_FAIL = 10002;
  static constexpr int32_t NETWORK_ERROR = 20001;
};

class PlatformUtilies {
 public:
  using TextCallback = Vantor::Callback<const std::string&>;

  static constexpr const char* kImageBridge = "com.vantorplay.image.ImageBridge";
  static constexpr const char* kUtilityBridge = "com.vantorplay.platform.Utility";
  static constexpr const char* kGoogleBridge = "com.vantorplay.GoogleBridge";
  static constexpr const char* kReplayObject = "game_replay_obj";
  static constexpr const char* kPhotoObject = "game_photo_obj";
  static constexpr const char* kWeChatObject = "game_wx_obj";
  // Wider pictures are scaled down to this width on loading.
  static constexpr int kMaxImageWidth = 1024;

  // Answer callbacks; no operation on this platform arms them.
  static inline TextCallback replayCallback;
  static inline TextCallback photoCallback;
  static inline TextCallback weChatCallback;

  // A PNG or baseline JPEG file as a texture, at most kMaxImageWidth wide (aspect kept); null for a missing, empty or
  // undecodable file.
  static std::shared_ptr<engine::Texture2D> LoadImageAsTexture(const std::string& path);
  // The same for the scripts: the texture is kept until the script destroys it (Object.Destroy), since a
  // script holds engine objects only by handle.
  static engine::Texture2D* LoadImageAsTextureForScript(const std::string& path);
  // The chosen picture's path comes back as a message to the object carrying ImageSelectProxy.
  static void LaunchImageChooser(const std::string& a, const std::string& b);
  // Nothing for an empty text; failures of the Java call are logged and swallowed.
  static void setClipboardContent(const std::string& content);
  // Each text goes as UTF-16 big-endian bytes, an empty one as null; failures are logged and swallowed.
  static void shareContent(const std::string& title, const std::string& content);
  static std::string GetDeepLinkPath();
  static void ScanAndroidFile(const std::string& path);
  // Forget the replay callback and destroy "game_replay_obj" when it exists.
  static void StopRecording();
  static void StopBroadcast();

  // The text as UTF-16 big-endian bytes (carried in a string value of the Java call).
  static std::string Utf16BigEndian(std::string_view text);

  // Without effect on this platform.
  static void shareToWechat(const std::string&, const std::string&, const std::string&, int32_t) {}
  static void sharePictureToWechat(const std::string&, const std::string&, int32_t, int32_t, const TextCallback&) {}
  static void StartRecording(const TextCallback&) {}
  static void ShowBroadcastView(const TextCallback&) {}
  static void SetMicphoneEnabled(bool) {}
  static void SetCameraEnabled(bool) {}
  static void ShowInAppReview(const std::string&) {}
  static void NotifyHalvoQuit() {}
  static void SaveImageToAlbum(const std::string&, const TextCallback&) {}
  static bool IsSupportRecord() { return false; }
  static bool CanBroadcast() { return false; }
  static bool IsBroadcasting() { return false; }
  static bool GetMicphoneEnabled() { return false; }
  static bool GetCameraEnabled() { return false; }

  // Answers from the receiver components.
  static void NotifyReplayState(const std::string& state);
  static void NotifPhotoState(const std::string& state);
  static void WechatShareCallback(const std::string& state);

 private:
  static inline std::vector<std::shared_ptr<engine::Texture2D>> scriptTextures;
};

// Receivers of the Java layer's answers; each forwards its message "ReplayStateCallback" (one text).
class GameReplayBehavior : public engine::Behaviour {
 public:
  void ReplayStateCallback(const std::string& state) { PlatformUtilies::NotifyReplayState(state); }
  bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override;
};

class GamePhotoBehavior : public engine::Behaviour {
 public:
  void ReplayStateCallback(const std::string& state) { PlatformUtilies::NotifPhotoState(state); }
  bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override;
};

class GameWeChatBehavior : public engine::Behaviour {
 public:
  void ReplayStateCallback(const std::string& state) { PlatformUtilies::WechatShareCallback(state); }
  bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override;
};
