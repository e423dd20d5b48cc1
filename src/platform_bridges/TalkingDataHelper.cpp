#include "platform_bridges/TalkingDataHelper.h"

void TalkingDataHelper::OnRegister(const std::string&) {}
void TalkingDataHelper::OnLogin(const std::string&) {}
void TalkingDataHelper::OnPlay(const std::string&, const std::string&, double, const std::string&,
                               const std::string&) {}
void TalkingDataHelper::TalkingData_OnCustEvent1() {}
void TalkingDataHelper::TalkingData_OnCustEvent2() {}
void TalkingDataHelper::TalkingData_OnCustEvent3() {}
void TalkingDataHelper::TalkingData_OnCustEvent4() {}
void TalkingDataHelper::TalkingData_OnCustEvent5() {}
void TalkingDataHelper::TalkingData_OnCustEvent6() {}
void TalkingDataHelper::TalkingData_OnCustEvent7() {}
void TalkingDataHelper::TalkingData_OnCustEvent8() {}
void TalkingDataHelper::TalkingData_OnCustEvent9() {}
void TalkingDataHelper::TalkingData_OnCustEvent10() {}
