#include "platform_bridges/Tracker.h"

#include "foundation/Utils.h"
#include "platform_bridges/TalkingDataHelper.h"

namespace {

void CallBridge(const char* method, const engine::JavaArgs& args) {
  Vantor::Utils::ExecutionAndroidApi(Tracker::kBridgeClass, method, args);
}

}  // namespace

void Tracker::PostAppsFlyerData(const std::string& name, const std::string& value) {
  CallBridge("sendTrackingWithEvent", {name, value});
}

void Tracker::PostAppsFlyerData3(const std::string& name, const std::string& ext) {
  CallBridge("sendTrackingWithEventExt", {name, ext});
}

void Tracker::SetAppsFlyerUserID(const std::string& id) { CallBridge("setCustomUserId", {id}); }

void Tracker::TeagentRegister(const std::string& text, bool flag) { CallBridge("setTeagentRegister", {text, flag}); }

void Tracker::SetTeagentUserUniqueID(const std::string& id) { CallBridge("setTeagentUserUniqueID", {id}); }

void Tracker::SetTeagentPurchase(const std::string& a, const std::string& b, const std::string& c, int32_t n,
                                 const std::string& d, const std::string& e, bool flag, int32_t m) {
  // Appended one by one: GCC misreads the initializer list of eight mixed values as partly uninitialised.
  engine::JavaArgs args;
  args.reserve(8);
  args.emplace_back(a);
  args.emplace_back(b);
  args.emplace_back(c);
  args.emplace_back(n);
  args.emplace_back(d);
  args.emplace_back(e);
  args.emplace_back(flag);
  args.emplace_back(m);
  CallBridge("setTeagentPurchase", args);
}

void Tracker::PostAppsFlyerData2(const std::string&, const std::string&, const std::string&) {}
void Tracker::PostGASSOEvent(const std::string&, const std::string&, int64_t) {}
void Tracker::PostGABundleEvent(const std::string&, const std::string&) {}
void Tracker::PostGAEvent(const std::string&, const std::string&, const std::string&, int64_t) {}
void Tracker::PostGAScreen(const std::string&) {}
void Tracker::PostGAPayment(const std::string&, const std::string&, double) {}
void Tracker::PostGAPaymentEx(const std::string&, const std::string&, const std::string&, double) {}
void Tracker::PostGATiming(const std::string&, int64_t, const std::string&) {}
void Tracker::PostGASocial(const std::string&, const std::string&, const std::string&) {}
void Tracker::PostAdwroksEventConversion(const std::string&, const std::string&, const std::string&, bool) {}
void Tracker::PostAdworkdsRemarketConversion(const std::string&, const std::string&) {}

void Tracker::TalkingDataRegister(const std::string& account) { TalkingDataHelper::OnRegister(account); }
void Tracker::TalkingDataLogin(const std::string& account) { TalkingDataHelper::OnLogin(account); }
void Tracker::TalkingDataPay(const std::string& account, const std::string& orderId, double amount,
                             const std::string& b, const std::string& c) {
  TalkingDataHelper::OnPlay(account, orderId, amount, b, c);
}

void Tracker::TalkingDataCustEvent(int n) {
  switch (n) {
    case 1: TalkingDataHelper::TalkingData_OnCustEvent1(); break;
    case 2: TalkingDataHelper::TalkingData_OnCustEvent2(); break;
    case 3: TalkingDataHelper::TalkingData_OnCustEvent3(); break;
    case 4: TalkingDataHelper::TalkingData_OnCustEvent4(); break;
    case 5: TalkingDataHelper::TalkingData_OnCustEvent5(); break;
    case 6: TalkingDataHelper::TalkingData_OnCustEvent6(); break;
    case 7: TalkingDataHelper::TalkingData_OnCustEvent7(); break;
    case 8: TalkingDataHelper::TalkingData_OnCustEvent8(); break;
    case 9: TalkingDataHelper::TalkingData_OnCustEvent9(); break;
    case 10: TalkingDataHelper::TalkingData_OnCustEvent10(); break;
    default: break;
  }
}

// The install-tracking SDK's operations do nothing on this platform.
void Tracker::TrakingInit(const std::string&, const std::string&) {}
void Tracker::TrakingIORegister(const std::string&) {}
void Tracker::TrakingIOLogin(const std::string&) {}
void Tracker::TrakingIOPayStart(const std::string&, double, const std::string&, const std::string&) {}
void Tracker::TrakingIOPayEnd(const std::string&, double, const std::string&, const std::string&) {}
void Tracker::TrakingIOSetEvent(const std::string&) {}
