/*
 * Supplies desktop handlers for Java bridge calls. Install registers them under a class and method
 * name: Neutral covers methods whose answer is an empty value, while the deep link, the package
 * copy and the push error code get answers of their own. ReadToFile does real work, reading a
 * package entry into memory and then writing it to disk.
 */
#include "platform_bridges/DesktopJavaDefaults.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "bundle_update/BytesLoader.h"
#include "engine/io/Application.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/ZipPackage.h"
#include "engine/platform/JavaBridge.h"
#include "foundation/Logger.h"
#include "platform_bridges/GoogleCheckout.h"
#include "platform_bridges/NotificationManager.h"
#include "platform_bridges/OfflineNotifier.h"
#include "platform_bridges/PlatformUtilies.h"
#include "platform_bridges/SocialNetworkConnector.h"
#include "platform_bridges/Tracker.h"

namespace {

// One handler that ignores its arguments is registered for each listed name. The names must match
// the calling side letter for letter: GoogleCheckout::ChannelPay calls "pay", so "pay" is the text
// to list.
void Neutral(const char* className, std::initializer_list<const char*> methods) {
  for (const char* method : methods) {
    engine::JavaBridge::Register(className, method, [](const engine::JavaArgs&) { return engine::JavaValue(); });
  }
}

// The package reader's copy: the entry "assets/" + name of the package (a zip here) to the output path.
engine::JavaValue ReadToFile(const engine::JavaArgs& args) {
  const std::optional<std::string> name = args.at(0).As<std::string>();
  const std::optional<std::string> out = args.at(1).As<std::string>();
  // An argument that does not convert to text, or is empty, gives false before the package is
  // opened.
  if (!name || !out || name->empty() || out->empty()) return engine::JavaValue(false);
  std::string error;
  std::vector<uint8_t> bytes;
  std::shared_ptr<engine::ZipPackage> package = engine::ZipPackage::Open(engine::Application::dataPath(), &error);
  // For the name "config/a.bytes" the entry read is "assets/config/a.bytes". The short-circuit
  // keeps Read from running on a null package, and both steps share the error text for the log.
  if (package == nullptr || !package->Read("assets/" + *name, &bytes, &error)) {
    Logger::LogWarning("Cannot read " + *name + " from the package: " + error);
    return engine::JavaValue(false);
  }
  // The write begins only after the whole entry has been read, so a failed read leaves an existing
  // output file as it was.
  const engine::IoResult written = engine::AtomicFile::WriteAtomic(*out, bytes);
  if (!written) Logger::LogWarning("Cannot write " + *out + ": " + written.message);
  return engine::JavaValue(written.ok);
}

}  // namespace

void DesktopJavaDefaults::Install() {
  // Attribution and partner tracking: the SDKs behind these are not on a desktop.
  Neutral(Tracker::kBridgeClass, {"sendTrackingWithEvent", "sendTrackingWithEventExt", "setCustomUserId",
                                  "setTeagentRegister", "setTeagentUserUniqueID", "setTeagentPurchase"});
  // No store, sign-in, notification or picture services: calls succeed and nothing answers.
  Neutral(GoogleCheckout::kBridgeClass, {"initSDK", "initProductList", "pay", "consumeProduct"});
  Neutral(SocialNetworkConnector::kVKBridge, {"initSDK", "login", "logout"});
  Neutral(SocialNetworkConnector::kGoogleBridge,
          {"initSDK", "login", "logout", "checkGooglePlusGames", "cleanDefaultAccount", "showGoogleLeaderBoard",
           "showGoogleAchievement", "unlockGoogleAchievement", "sendGoogleLeaderBoardScore"});
  Neutral(NotificationManager::kBridgeClass, {NotificationManager::kBridgeMethod});
  Neutral(PlatformUtilies::kImageBridge, {"getLocalImagePath", "scanFile"});
  Neutral(PlatformUtilies::kUtilityBridge, {"setClipboardContent", "shareContent"});
  // No deep link started this program.
  engine::JavaBridge::Register(PlatformUtilies::kGoogleBridge, "GetDeepLinkPath",
                               [](const engine::JavaArgs&) { return engine::JavaValue(std::string()); });
  Neutral(Vantor::BytesLoader::kReaderClass, {"Open"});
  // The result of this method matters to its caller: true means the file was written, so an empty
  // neutral answer would not do.
  engine::JavaBridge::Register(Vantor::BytesLoader::kReaderClass, "ReadToFile", &ReadToFile);
  // Push works through the engine's push-messaging stand-in, which the player may feed.
  engine::JavaBridge::RegisterStaticField(OfflineNotifier::kConnectorClass, OfflineNotifier::kErrorCodeField,
                                          engine::JavaValue(0));
}
