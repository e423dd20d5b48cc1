#pragma once
// The social sign-in bridges' receiver objects, "googleplusobj" and "vkobj", to which the Java layer sends
// its answers; a restart of the client destroys them (stored sign-in callbacks survive).
class SocialNetworkConnector {
 public:
  static constexpr const char* kGooglePlusObject = "googleplusobj";
  static constexpr const char* kVKObject = "vkobj";

  // Destroys both receiver objects when present.
  static void DestoryAll();
};
