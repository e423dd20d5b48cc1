/*
 * Keeps one process-wide Store that S() fills from the settings and preferences on first use; the
 * accessors then hand out copies of its values or references into it. The directory URLs and the
 * content-network bases are each a list with an index, which the Change functions step round.
 * Device id and auth key are written both to a file and to the preferences, so their getters can
 * fall back from one copy to the other. The store takes no lock, so its callers have to share one
 * thread.
 */
#include "startup/BaseDefine.h"

#include <array>
#include <exception>
#include <filesystem>
#include <random>
#include <system_error>

#include "engine/assets/AsciiFold.h"
#include "engine/io/Application.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/PlayerPrefs.h"
#include "foundation/Logger.h"
#include "foundation/MathUtils.h"
#include "foundation/Utils.h"
#include "resources/NameRule.h"
#include "startup/Settings.h"

namespace {

constexpr const char* kDeviceUtils = "com.vantorplay.device.DeviceUtils";
// Identity files hold the device id and the auth key: readable by the user only.
constexpr mode_t kIdentityFileMode = 0600;

// The member defaults are what a caller sees for anything Initialise does not set. For the
// optionals, none means "never set", which differs from set but empty.
struct Store {
  std::vector<std::string> ssoUrls;
  int ssoIndex = 0;
  std::optional<std::vector<std::string>> cdnUrls;
  int cdnIndex = 0;
  std::string SERVER_GAME_URL;
  int BundleSize = 5;
  std::string platformFolder;
  std::optional<std::string> roleIndex;
  std::string UploadHeaderImageURL;
  std::string DownloadHeaderImageURL;
  std::string OfflineNotifyUrl;
  int64_t UserId = 0;
  int CheckBundle = 0;
  int ServerId = 0;
  std::string FeedUrl;
  std::optional<std::vector<uint8_t>> ManifestFromSSO;
  std::string deviceId;
  std::string defaultFeedUrl;
  std::string ssoHost;
  std::string supportAppKey;
  std::string supportDomain;
  std::string supportAppId;
  std::string pushSenderId;
};

// A function-local static is built on the first call, so code running during static initialisation
// may ask for it too.
bool& Initialised() {
  static bool initialised = false;
  return initialised;
}

// Gives the store without the first-use fill. Only S() and ResetForTests go through here; other
// code uses S(), or it could read bare defaults.
Store& RawStore() {
  static Store store;
  return store;
}

std::string PersistentFile(const char* name) { return engine::Application::persistentDataPath() + "/" + name; }

// The bundle update reads whatever the base names; a local folder would let a directory answer
// install local files as bundles.
bool IsWebBase(std::string_view url) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.size() > scheme.size() && engine::AsciiEqualsFolded(url.substr(0, scheme.size()), scheme)) return true;
  }
  return false;
}

bool FileExists(const std::string& path) {
  // The error_code form answers false for a path that cannot be examined instead of throwing. A
  // folder of that name is false as well.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

void Initialise(Store& s) {
  const Settings& settings = Settings::Current();
  // Starts from a fresh Store, so fields that are not set below, such as UserId and cdnUrls, hold
  // their defaults.
  s = Store();
  s.ssoUrls = settings.ssoUrls;
  s.ssoIndex = 0;
  s.cdnIndex = 0;
  s.SERVER_GAME_URL = settings.gameServerUrl;
  s.BundleSize = 5;
  s.deviceId.clear();
  s.defaultFeedUrl = settings.feedUrl;
  s.ssoHost = settings.ssoHost;
  s.supportAppKey = settings.supportAppKey;
  s.supportDomain = settings.supportDomain;
  s.supportAppId = settings.supportAppId;
  s.pushSenderId = settings.pushSenderId;
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::IPhonePlayer: s.platformFolder = "ios/"; break;
    case engine::RuntimePlatform::Android: s.platformFolder = "android/"; break;
    default: s.platformFolder = "webplayer/"; break;
  }

  // A folder that is already there is no error, and with the error_code form a failure does not
  // throw out of the first use of the store.
  std::error_code ec;
  std::filesystem::create_directories(PersistentFile(BaseDefine::kPlayerIconsFolder), ec);

  // The saved index may lie beyond a list that has become shorter since. It is taken as it is;
  // SERVER_SSO_URL clamps it when the URL is asked for.
  s.ssoIndex = engine::PlayerPrefs::GetInt("SSOIndex", 0);
  // 0 stands for "not drawn yet". The first start draws 1 or 2 and fills roleIndex; a later start
  // finds the stored number, skips this block and leaves roleIndex none.
  if (engine::PlayerPrefs::GetInt("Role", 0) == 0) {
    const int role = MathUtils::RandomBool() ? 1 : 2;
    engine::PlayerPrefs::SetInt("Role", role);
    s.roleIndex = std::to_string(role);
  }
}

Store& S() {
  if (!Initialised()) {
    // Marked first: the initialisation reads paths and preferences that must not recurse into it.
    Initialised() = true;
    Initialise(RawStore());
  }
  return RawStore();
}

// "a;;b" gives "a", "b" with dropEmpty and "a", "", "b" without. Empty text gives no parts with
// dropEmpty but one empty part without, so front() is valid on the result only in the second case.
std::vector<std::string> Split(std::string_view text, char separator, bool dropEmpty) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    // Without another separator the part runs to the end of the text. "a;b" gives end 1 and part
    // "a", then start 2, no separator and part "b", which ends the loop.
    const size_t length = end == std::string_view::npos ? std::string_view::npos : end - start;
    const std::string_view part = text.substr(start, length);
    if (!dropEmpty || !part.empty()) parts.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// Version-4 GUID in its 36-character lower-case hyphenated form.
std::string NewGuid() {
  std::random_device device;
  std::array<uint8_t, 16> bytes{};
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const uint32_t word = device();
    // Each 32-bit word fills four bytes, lowest byte first, so four draws cover the 16 bytes.
    for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
  }
  // The high half of this byte becomes the version digit: 0xAB turns into 0x4B, so the third group
  // starts with 4.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  // The top two bits become binary 10, the standard variant: 0xFF turns into 0xBF, and the fourth
  // group starts with 8, 9, a or b.
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  std::string out;
  out.reserve(36);
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits: 32 digits and 4
    // hyphens make the 36 characters reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 0x0F]);
  }
  return out;
}

// A failed write is logged and not reported to the caller. The callers also put the same value in
// the preferences, which the getters consult too.
void WriteIdentityFile(const char* name, std::string_view text) {
  const std::string path = PersistentFile(name);
  engine::IoResult written = engine::AtomicFile::WriteAtomic(path, text, kIdentityFileMode);
  if (!written) Logger::LogError("Cannot write " + path + ": " + written.message);
}

}  // namespace

std::string BaseDefine::SERVER_SSO_URL() {
  Store& s = S();
  if (s.ssoUrls.empty()) {
    Logger::LogError("No directory URL is set");
    s.ssoIndex = 0;
    return std::string();
  }
  // With two URLs a stored index of 5 becomes 1 and -1 becomes 0. The result is written back, so
  // SSOUrlIndex and SaveCurrentSSOIndex see the clamped number from then on.
  const int last = static_cast<int>(s.ssoUrls.size()) - 1;
  if (s.ssoIndex > last) s.ssoIndex = last;
  if (s.ssoIndex < 0) s.ssoIndex = 0;
  return s.ssoUrls[static_cast<size_t>(s.ssoIndex)];
}

int BaseDefine::SERVER_SSO_COUNT() { return static_cast<int>(S().ssoUrls.size()); }

// The raw index: it can be out of range until SERVER_SSO_URL has clamped it.
int BaseDefine::SSOUrlIndex() { return S().ssoIndex; }

void BaseDefine::ChangeSSOPath() {
  Store& s = S();
  // With three URLs the index goes 0, 1, 2, 0; with an empty list it stays at 0. The step lives in
  // memory until SaveCurrentSSOIndex stores it.
  ++s.ssoIndex;
  if (s.ssoIndex >= static_cast<int>(s.ssoUrls.size())) s.ssoIndex = 0;
}

void BaseDefine::SaveCurrentSSOIndex() {
  Store& s = S();
  Logger::Log("save index " + std::to_string(s.ssoIndex));
  engine::PlayerPrefs::SetInt("SSOIndex", s.ssoIndex);
  engine::PlayerPrefs::Save();
}

void BaseDefine::SetCDNPath(const std::optional<std::string>& list) {
  // None keeps the present list and index. Empty text does not: it replaces the list with an empty
  // one, after which SERVER_CDN_URL answers empty text.
  if (!list) return;
  Store& s = S();
  std::vector<std::string> bases;
  for (std::string& base : Split(*list, ';', true)) {
    if (IsWebBase(base)) {
      bases.push_back(std::move(base));
    } else {
      Logger::LogError("Skipped a content-network base that is not http or https: " + Vantor::PrintableName(base));
    }
  }
  s.cdnUrls = std::move(bases);
  s.cdnIndex = 0;
}

void BaseDefine::ChangeCDNPath() {
  Store& s = S();
  // Before any list was set there is nothing to step through, and the index stays as it is.
  if (!s.cdnUrls) return;
  ++s.cdnIndex;
  if (s.cdnIndex >= static_cast<int>(s.cdnUrls->size())) s.cdnIndex = 0;
}

std::string BaseDefine::SERVER_CDN_URL() {
  Store& s = S();
  if (!s.cdnUrls || s.cdnIndex < 0 || static_cast<size_t>(s.cdnIndex) >= s.cdnUrls->size()) {
    Logger::LogError("No content-network URL is set");
    return std::string();
  }
  // Plain joining: the platform folder brings its own trailing slash, but the base has to end in
  // one too, or its last part runs into the folder name.
  return (*s.cdnUrls)[static_cast<size_t>(s.cdnIndex)] + s.platformFolder;
}

const std::string& BaseDefine::PLATFROM_FOLDER() { return S().platformFolder; }

// The reference points into the static store, so it stays valid for the whole run; ResetForTests
// changes the value behind it.
std::string& BaseDefine::SERVER_GAME_URL() { return S().SERVER_GAME_URL; }
int& BaseDefine::BundleSize() { return S().BundleSize; }
std::string& BaseDefine::UploadHeaderImageURL() { return S().UploadHeaderImageURL; }
std::string& BaseDefine::DownloadHeaderImageURL() { return S().DownloadHeaderImageURL; }
std::string& BaseDefine::OfflineNotifyUrl() { return S().OfflineNotifyUrl; }
int64_t& BaseDefine::UserId() { return S().UserId; }
int& BaseDefine::CheckBundle() { return S().CheckBundle; }
int& BaseDefine::ServerId() { return S().ServerId; }
std::string& BaseDefine::FeedUrl() { return S().FeedUrl; }
std::optional<std::vector<uint8_t>>& BaseDefine::ManifestFromSSO() { return S().ManifestFromSSO; }

const std::string& BaseDefine::SSOHostName() { return S().ssoHost; }
const std::string& BaseDefine::SupportAppKey() { return S().supportAppKey; }
const std::string& BaseDefine::SupportDomain() { return S().supportDomain; }
const std::string& BaseDefine::SupportAppId() { return S().supportAppId; }
const std::string& BaseDefine::PushSenderId() { return S().pushSenderId; }

int BaseDefine::GetServerPlatformType() {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::IPhonePlayer: return 0;
    case engine::RuntimePlatform::Android: return 1;
    default: return 2;
  }
}

std::optional<std::string> BaseDefine::GetRoleIndex() { return S().roleIndex; }

// The first answer is cached, so later calls touch neither file nor preferences. An empty or
// unreadable file falls through to the next source. An id found in the preference is returned
// without being written to the file; only one from the Java call or a new GUID is saved, to both
// places.
std::string BaseDefine::GetDeviceId() {
  Store& s = S();
  if (!s.deviceId.empty()) return s.deviceId;

  const std::string file = PersistentFile(kDeviceIdFile);
  if (FileExists(file)) {
    s.deviceId = LoadFromFile(file);
    Logger::Log("Read DID " + s.deviceId);
    if (!s.deviceId.empty()) return s.deviceId;
  }
  s.deviceId = engine::PlayerPrefs::GetString("DeviceId", "");
  if (s.deviceId.empty()) {
    try {
      s.deviceId = Vantor::Utils::ExecutionAndroidApi<std::string>(kDeviceUtils, "GetDeviceID");
    } catch (const std::exception& e) {
      // A failed call is treated like an empty answer: the player still gets a lasting id.
      Logger::LogError(std::string("GetDeviceID failed: ") + e.what());
      s.deviceId.clear();
    }
    if (s.deviceId.empty()) {
      s.deviceId = NewGuid();
      Logger::Log("Create DID " + s.deviceId);
    }
    // Saved before it is handed out, so the next start finds the same id instead of creating
    // another.
    SaveDeviceId(s.deviceId);
  }
  return s.deviceId;
}

void BaseDefine::SaveDeviceId(const std::string& id) {
  WriteIdentityFile(kDeviceIdFile, id);
  engine::PlayerPrefs::SetString("DeviceId", id);
  engine::PlayerPrefs::Save();
}

std::string BaseDefine::GetAuthKey() {
  // Called only for its effect: the first-use set-up has run before the preferences are read.
  S();
  // The stored form is "key;userId", so "abc;42" answers "abc". An empty preference gives no parts
  // and leads on to the file.
  const std::vector<std::string> stored = Split(engine::PlayerPrefs::GetString("AuthKey", ""), ';', true);
  if (!stored.empty() && !stored.front().empty()) return stored.front();
  const std::string file = PersistentFile(kAuthFile);
  // Empty parts are kept here, so there is at least one and front() is valid even when the file is
  // empty or could not be read.
  if (FileExists(file)) return Split(LoadFromFile(file), ';', false).front();
  return std::string();
}

// The id in memory wins. At 0 the second part of the auth file is used: "abc;42" gives "42", and a
// file without ";" gives empty text. Without a file the answer is "0", not empty text.
std::string BaseDefine::GetUserId() {
  const std::string id = std::to_string(S().UserId);
  if (id == "0") {
    const std::string file = PersistentFile(kAuthFile);
    if (FileExists(file)) {
      const std::vector<std::string> parts = Split(LoadFromFile(file), ';', false);
      return parts.size() > 1 ? parts[1] : std::string();
    }
  }
  return id;
}

void BaseDefine::SaveAuthKey(std::string_view authKey, int64_t userId) {
  // An empty key leaves the stored account, the id in memory included, as it was.
  if (authKey.empty()) return;
  S().UserId = userId;
  // GetAuthKey and GetUserId split this text at ";", so the key itself must not contain one.
  const std::string text = std::string(authKey) + ";" + std::to_string(userId);
  WriteIdentityFile(kAuthFile, text);
  engine::PlayerPrefs::SetString("AuthKey", text);
  engine::PlayerPrefs::Save();
}

void BaseDefine::SaveFeedUrl(std::string_view url) {
  // Empty text does not erase the feed URL saved earlier.
  if (url.empty()) return;
  S().FeedUrl = std::string(url);
  engine::PlayerPrefs::SetString("FeedUrl", std::string(url));
  engine::PlayerPrefs::Save();
}

// Reads the preference, not the FeedUrl field; the settings' URL serves until SaveFeedUrl has
// stored one.
std::string BaseDefine::GetFeedUrl() { return engine::PlayerPrefs::GetString("FeedUrl", S().defaultFeedUrl); }

std::string BaseDefine::GetOfflineUrl() {
  Store& s = S();
  if (s.OfflineNotifyUrl.empty() || s.UserId < 1) return std::string();
  return s.OfflineNotifyUrl + "/getNoticeMsg?uid=" + std::to_string(s.UserId);
}

std::string BaseDefine::GetCountry() {
  try {
    return Vantor::Utils::ExecutionAndroidApi<std::string>(kDeviceUtils, "GetCountry");
  } catch (const std::exception& e) {
    Logger::LogWarning(std::string("GetCountry failed: ") + e.what());
    return "US";
  }
}

// A missing file counts as a failure and is logged, which is why the identity getters test
// FileExists first.
std::string BaseDefine::LoadFromFile(const std::string& path) {
  std::string text;
  engine::IoResult read = engine::AtomicFile::ReadAll(path, text);
  if (!read) {
    Logger::LogError("Cannot read " + path + ": " + read.message);
    return std::string();
  }
  return text;
}

// Passes no file mode, unlike WriteIdentityFile, so files holding the device id or auth key belong
// there.
void BaseDefine::SaveToFile(const std::string& path, std::string_view text) {
  engine::IoResult written = engine::AtomicFile::WriteAtomic(path, text);
  if (!written) Logger::LogError("Cannot write " + path + ": " + written.message);
}

void BaseDefine::ResetForTests() {
  // Only memory is reset; preferences and files stay, and the next S() reads them again.
  RawStore() = Store();
  Initialised() = false;
}
