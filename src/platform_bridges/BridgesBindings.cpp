/*
 * Publishes the platform bridges to Lua by registering names together with the C++ functions
 * behind them. RegisterBridgesBindings hands BindBridgesClasses to the client binding set, and the
 * binding layer runs it with a registry. Functions whose signatures fit are bound by address;
 * lambdas stand in where an argument needs work first: Text turns a Lua function into the bridges'
 * callback type, and InData confines a path. The quoted names are what scripts call, so changing
 * one breaks the scripts that use it, even if the C++ name stays.
 */
#include "platform_bridges/BridgesBindings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/io/ScriptPath.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/render/Texture2D.h"
#include "platform_bridges/IOUtils.h"
#include "platform_bridges/ImageSyncTask.h"
#include "platform_bridges/NotificationManager.h"
#include "platform_bridges/OfflineNotifier.h"
#include "platform_bridges/PaymentManager.h"
#include "platform_bridges/PlatformUtilies.h"
#include "platform_bridges/SocialNetworkConnector.h"
#include "platform_bridges/Tracker.h"
#include "platform_bridges/TranslateApi.h"
#include "script_host/LuaBehaviour.h"

namespace {

using LuaTextCallback = std::function<void(std::string)>;

// A Lua function of one text as the bridges' callback type; nil stays empty.
Vantor::Callback<const std::string&> Text(const LuaTextCallback& callback) {
  // Without this test a nil would come back as a non-empty callback wrapped around an empty
  // std::function, and calling it would throw std::bad_function_call.
  if (!callback) return nullptr;
  // The function is captured by value because the bridge may answer long after this call, when the
  // referenced argument is gone. The text is copied for the by-value parameter, so the bridge's
  // own string need not outlive the answer.
  return [callback](const std::string& text) { callback(text); };
}

using Social = SocialNetworkConnector;

// A path a script hands to a file operation, inside the data folder (engine::ScriptPath); a refused one is a
// Lua error naming the function and the path. An empty path stays empty: it names no file.
std::string InData(const std::string& path) { return engine::ScriptPath::Confine(path); }

}  // namespace

// Only the function's address is handed over; no class is bound at this point.
void RegisterBridgesBindings() { engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindBridgesClasses); }

void BindBridgesClasses(engine::LuaRegistry& r) {
  // These signatures need no conversion, so the methods are bound directly. A parameter added to
  // one of them changes what scripts have to pass, with no lambda in between to supply a default.
  r.BindClass<PaymentManager, LuaBehaviour>("PaymentManager")
      .Static("InitProductList", &PaymentManager::InitProductList)
      .Static("Pay", &PaymentManager::Pay)
      .Static("FinishPay", &PaymentManager::FinishPay)
      .Static("CheckAppStore", &PaymentManager::CheckAppStore)
      .Static("WXPay", &PaymentManager::WXPay)
      .Static("RestoreCompletedTransactions", &PaymentManager::RestoreCompletedTransactions);

  // Methods that answer through a callback go through a lambda, since they expect the bridges'
  // callback type rather than the std::function the Lua side supplies. The others are bound by
  // address. A new parameter on a wrapped method has to be added to the lambda's list and to its
  // inner call, in the same order.
  r.BindClass<SocialNetworkConnector, engine::Behaviour>("SocialNetworkConnector")
      .Static("LoginFacebook", [](const LuaTextCallback& cb) { Social::LoginFacebook(Text(cb)); })
      .Static("GetFacebookAppLinkData", [](const LuaTextCallback& cb) { Social::GetFacebookAppLinkData(Text(cb)); })
      .Static("InviteFacebookFriends",
              [](const std::string& url, const std::string& imageUrl, const LuaTextCallback& cb) {
                Social::InviteFacebookFriends(url, imageUrl, Text(cb));
              })
      .Static("LogoutFacebook", &Social::LogoutFacebook)
      .Static("ShareToFacebook",
              [](const std::string& contentUrl, const std::string& title, const std::string& description,
                 const std::string& photoUrl, const LuaTextCallback& cb) {
                Social::ShareToFacebook(contentUrl, title, description, photoUrl, Text(cb));
              })
      .Static("LoginVK", [](const LuaTextCallback& cb) { Social::LoginVK(Text(cb)); })
      .Static("LogoutVK", &Social::LogoutVK)
      .Static("LoginGooglePlus", [](const LuaTextCallback& cb) { Social::LoginGooglePlus(Text(cb)); })
      .Static("CheckGooglePlusGames", [](const LuaTextCallback& cb) { Social::CheckGooglePlusGames(Text(cb)); })
      .Static("LogoutGooglePlus", &Social::LogoutGooglePlus)
      .Static("CleanGooglePlusAccount", &Social::CleanGooglePlusAccount)
      .Static("showGoogleLeaderBoard", &Social::showGoogleLeaderBoard)
      .Static("showGoogleAchievement", &Social::showGoogleAchievement)
      .Static("unlockGoogleAchievement", &Social::unlockGoogleAchievement)
      .Static("sendGoogleLeaderBoardScore", &Social::sendGoogleLeaderBoardScore)
      .Static("LoginGameCenter", [](const LuaTextCallback& cb) { Social::LoginGameCenter(Text(cb)); })
      .Static("IsLoggin", &Social::IsLoggin)
      .Static("GetiOSDeviceToken", &Social::GetiOSDeviceToken);

  // LoadImageAsTexture and ScanAndroidFile pass their path through InData while the argument is
  // being built, so a refused path becomes a Lua error before the bridge method is entered.
  r.BindStatic("PlatformUtilies")
      .Function("LoadImageAsTexture",
                [](const std::string& path) { return PlatformUtilies::LoadImageAsTextureForScript(InData(path)); })
      .Function("LaunchImageChooser", &PlatformUtilies::LaunchImageChooser)
      .Function("setClipboardContent", &PlatformUtilies::setClipboardContent)
      .Function("shareContent", &PlatformUtilies::shareContent)
      .Function("GetDeepLinkPath", &PlatformUtilies::GetDeepLinkPath)
      .Function("ScanAndroidFile", [](const std::string& path) { PlatformUtilies::ScanAndroidFile(InData(path)); })
      .Function("StopRecording", &PlatformUtilies::StopRecording)
      .Function("StopBroadcast", &PlatformUtilies::StopBroadcast)
      .Function("shareToWechat", &PlatformUtilies::shareToWechat)
      .Function(
          "sharePictureToWechat",
          [](const std::string& path, const std::string& url, int32_t scene, int32_t kind, const LuaTextCallback& cb) {
            PlatformUtilies::sharePictureToWechat(path, url, scene, kind, Text(cb));
          })
      .Function("StartRecording", [](const LuaTextCallback& cb) { PlatformUtilies::StartRecording(Text(cb)); })
      .Function("ShowBroadcastView", [](const LuaTextCallback& cb) { PlatformUtilies::ShowBroadcastView(Text(cb)); })
      .Function("SetMicphoneEnabled", &PlatformUtilies::SetMicphoneEnabled)
      .Function("SetCameraEnabled", &PlatformUtilies::SetCameraEnabled)
      .Function("ShowInAppReview", &PlatformUtilies::ShowInAppReview)
      .Function("NotifyHalvoQuit", &PlatformUtilies::NotifyHalvoQuit)
      // Ten values the partner platform would take; none has a use here.
      .Function("SubmitGameDataForHalvo", [] {})
      .Function(
          "SaveImageToAlbum",
          [](const std::string& path, const LuaTextCallback& cb) { PlatformUtilies::SaveImageToAlbum(path, Text(cb)); })
      .Function("IsSupportRecord", &PlatformUtilies::IsSupportRecord)
      .Function("CanBroadcast", &PlatformUtilies::CanBroadcast)
      .Function("IsBroadcasting", &PlatformUtilies::IsBroadcasting)
      .Function("GetMicphoneEnabled", &PlatformUtilies::GetMicphoneEnabled)
      .Function("GetCameraEnabled", &PlatformUtilies::GetCameraEnabled);

  // The values are taken from the C++ constants rather than repeated as numbers, so a changed code
  // reaches the scripts without a second edit here.
  r.BindStatic("ChannelErrors")
      .Field("SUCCESS", ChannelErrors::SUCCESS)
      .Field("INIT_FAIL", ChannelErrors::INIT_FAIL)
      .Field("LOGIN_FAIL", ChannelErrors::LOGIN_FAIL)
      .Field("NETWORK_ERROR", ChannelErrors::NETWORK_ERROR);

  // The due time is in seconds since 1970-01-01 UTC, the scripts' time unit.
  r.BindStatic("NotificationManager")
      .Function("NotificationMessage",
                [](const std::string& content, const std::string& url, double dueSeconds, bool day, int32_t id) {
                  // Held well inside the clock's range so that neither the cast nor the distance to now
                  // overflows.
                  constexpr double kDueLimitSeconds = 7e9;
                  // The finite test has to come before the clamp: a NaN compares false with both
                  // limits and would pass through it, and converting it to an integer tick count
                  // is undefined. NaN and infinities become 0, which is 1970-01-01. A finite 1e12
                  // becomes 7e9, around the year 2191. On a 64-bit nanosecond clock that is 7e18
                  // ticks, under the limit of about 9.22e18, and the negative end still leaves
                  // room for subtracting the present time.
                  const double seconds =
                      std::isfinite(dueSeconds) ? std::clamp(dueSeconds, -kDueLimitSeconds, kDueLimitSeconds) : 0.0;
                  // The count starts at the clock's epoch. duration_cast is needed because going
                  // from floating-point seconds to whole ticks is not an implicit conversion; it
                  // drops the fraction of a tick, so on a millisecond clock 1.2345 s would become
                  // 1234 ticks.
                  const auto due = NotificationManager::Clock::time_point(
                      std::chrono::duration_cast<NotificationManager::Clock::duration>(
                          std::chrono::duration<double>(seconds)));
                  // The instance is looked up inside the lambda, at the time of the script's call,
                  // so binding the names does not itself touch the notification manager.
                  NotificationManager::Instance().NotificationMessage(content, url, due, day, id);
                })
      .Function("CleanNotification", [] { NotificationManager::Instance().CleanNotification(); });

  // DeviceToken is a property with a getter and a setter over the static C++ string, so scripts
  // and native code share one value. The getter returns a copy: a script that keeps the text does
  // not see later changes until it reads the property again.
  r.BindClass<OfflineNotifier, engine::Behaviour>("OfflineNotifier")
      .StaticProperty(
          "DeviceToken", [] { return OfflineNotifier::DeviceToken; },
          [](const std::string& token) { OfflineNotifier::DeviceToken = token; })
      .Static("RegisterIOSNotification", &OfflineNotifier::RegisterIOSNotification);

  r.BindStatic("TranslateApi").Function("TK", &TranslateApi::TK);

  // Only client code sets the attribution user id, reports registrations and posts the start-up's own events
  // (SetAppsFlyerUserID, TeagentRegister, SetTeagentUserUniqueID, TrakingInit, PostGASSOEvent,
  // PostGABundleEvent); a failing Java call reaches the script as a Lua error.
  r.BindStatic("Tracker")
      .Function("PostAppsFlyerData", &Tracker::PostAppsFlyerData)
      .Function("PostAppsFlyerData2", &Tracker::PostAppsFlyerData2)
      .Function("PostAppsFlyerData3", &Tracker::PostAppsFlyerData3)
      .Function("SetTeagentPurchase", &Tracker::SetTeagentPurchase)
      .Function("PostGAEvent", &Tracker::PostGAEvent)
      .Function("PostGAScreen", &Tracker::PostGAScreen)
      .Function("PostGAPayment", &Tracker::PostGAPayment)
      .Function("PostGAPaymentEx", &Tracker::PostGAPaymentEx)
      .Function("PostGATiming", &Tracker::PostGATiming)
      .Function("PostGASocial", &Tracker::PostGASocial)
      .Function("PostAdwroksEventConversion", &Tracker::PostAdwroksEventConversion)
      .Function("PostAdworkdsRemarketConversion", &Tracker::PostAdworkdsRemarketConversion)
      .Function("TalkingDataRegister", &Tracker::TalkingDataRegister)
      .Function("TalkingDataLogin", &Tracker::TalkingDataLogin)
      .Function("TalkingDataPay", &Tracker::TalkingDataPay)
      .Function("TalkingDataCustEvent", &Tracker::TalkingDataCustEvent)
      .Function("TrakingIORegister", &Tracker::TrakingIORegister)
      .Function("TrakingIOLogin", &Tracker::TrakingIOLogin)
      .Function("TrakingIOPayStart", &Tracker::TrakingIOPayStart)
      .Function("TrakingIOPayEnd", &Tracker::TrakingIOPayEnd)
      .Function("TrakingIOSetEvent", &Tracker::TrakingIOSetEvent);

  // The head image is written to (downloads) or read from (uploads) the local path.
  r.BindStatic("ImageSyncTask")
      .Function("DownloadImage",
                [](int64_t uid, const std::string& serverIcon, const std::string& localFilePath) {
                  // The path is confined here, at the script's call, because the transfer runs
                  // later from a queue where no Lua caller is left to receive the error. The
                  // worker then applies a narrower test and accepts only files inside its icons
                  // folder. An empty path stays empty, and DownloadImage then posts no job.
                  ImageSyncTask::DownloadImage(uid, serverIcon, InData(localFilePath));
                })
      .Function("UploadImage", [](int64_t uid, const std::string& localFilePath) {
        // As with downloads, the confined path is what gets queued, and an empty one posts no job.
        ImageSyncTask::UploadImage(uid, InData(localFilePath));
      });

  r.BindStatic("IOUtils")
      .Function("DirectoryCreate", [](const std::string& path) { return IOUtils::DirectoryCreate(InData(path)); })
      .Function("DirectoryExists", [](const std::string& path) { return IOUtils::DirectoryExists(InData(path)); })
      .Function("WriteBytesToFile", [](const std::string& path, engine::Texture2D* texture) {
        // The path is checked before the texture, so when both arguments are bad the script sees
        // the path error.
        const std::string file = InData(path);
        // IOUtils takes a reference, so a null pointer has to be stopped before it is dereferenced
        // below.
        if (texture == nullptr) throw std::invalid_argument("no texture to write");
        return IOUtils::WriteBytesToFile(file, *texture);
      });
}
