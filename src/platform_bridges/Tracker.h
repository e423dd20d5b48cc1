#pragma once
// Static facade for attribution and analytics events: attribution events and user id, and the partner-tracking
// registration and purchase reports go to the Java bridge; the other calls keep the script interface complete and
// do nothing on this platform.
//
// Failures of the Java calls (engine::JavaException) reach the caller. Not for scripts: SetAppsFlyerUserID,
// TeagentRegister, SetTeagentUserUniqueID, TrakingInit, PostGASSOEvent and PostGABundleEvent.
#include <cstdint>
#include <string>

class Tracker {
 public:
  static constexpr const char* kBridgeClass = "com.vantorplay.GoogleBridge";

  // Calls with an effect.
  static void PostAppsFlyerData(const std::string& name, const std::string& value);
  static void PostAppsFlyerData3(const std::string& name, const std::string& ext);
  static void SetAppsFlyerUserID(const std::string& id);
  static void TeagentRegister(const std::string& text, bool flag);
  static void SetTeagentUserUniqueID(const std::string& id);
  static void SetTeagentPurchase(const std::string& a, const std::string& b, const std::string& c, int32_t n,
                                 const std::string& d, const std::string& e, bool flag, int32_t m);

  // Accepted and ignored.
  static void PostAppsFlyerData2(const std::string& name, const std::string& key, const std::string& value);
  static void PostGASSOEvent(const std::string& category, const std::string& action, int64_t value);
  static void PostGABundleEvent(const std::string& a, const std::string& b);
  static void PostGAEvent(const std::string& category, const std::string& action, const std::string& label,
                          int64_t value);
  static void PostGAScreen(const std::string& name);
  static void PostGAPayment(const std::string& a, const std::string& b, double price);
  static void PostGAPaymentEx(const std::string& a, const std::string& b, const std::string& c, double price);
  static void PostGATiming(const std::string& category, int64_t interval, const std::string& name);
  static void PostGASocial(const std::string& network, const std::string& action, const std::string& target);
  static void PostAdwroksEventConversion(const std::string& id, const std::string& label, const std::string& value,
                                         bool flag);
  static void PostAdworkdsRemarketConversion(const std::string& id, const std::string& ext);

  // Forwarded to TalkingDataHelper's hooks, which are empty here.
  static void TalkingDataRegister(const std::string& account);
  static void TalkingDataLogin(const std::string& account);
  static void TalkingDataPay(const std::string& account, const std::string& orderId, double amount,
                             const std::string& b, const std::string& c);
  // n from 1 to 10 reaches TalkingData_OnCustEvent<n>; other values are ignored.
  static void TalkingDataCustEvent(int n);

  // Install tracking: its SDK has no effect on this platform.
  static void TrakingInit(const std::string& appKey, const std::string& channel);
  static void TrakingIORegister(const std::string& account);
  static void TrakingIOLogin(const std::string& account);
  static void TrakingIOPayStart(const std::string& orderId, double amount, const std::string& b,
                                const std::string& c);
  static void TrakingIOPayEnd(const std::string& orderId, double amount, const std::string& b, const std::string& c);
  static void TrakingIOSetEvent(const std::string& name);
};
