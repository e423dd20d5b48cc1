#pragma once
// Hooks of the TalkingData analytics service; the service is not present on this platform, so they are empty.
#include <string>

class TalkingDataHelper {
 public:
  static void OnRegister(const std::string& account);
  static void OnLogin(const std::string& account);
  static void OnPlay(const std::string& account, const std::string& orderId, double amount, const std::string& b,
                     const std::string& c);
  static void TalkingData_OnCustEvent1();
  static void TalkingData_OnCustEvent2();
  static void TalkingData_OnCustEvent3();
  static void TalkingData_OnCustEvent4();
  static void TalkingData_OnCustEvent5();
  static void TalkingData_OnCustEvent6();
  static void TalkingData_OnCustEvent7();
  static void TalkingData_OnCustEvent8();
  static void TalkingData_OnCustEvent9();
  static void TalkingData_OnCustEvent10();
};
