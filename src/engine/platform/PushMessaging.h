#pragma once
// Stand-in for the push-messaging service of the phone build: components subscribe to the token-received
// and message-received events; the player or a test delivers them on the main thread. Nothing arrives here
// by itself.
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class PushMessaging {
 public:
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const std::string& from, const std::string& body)>;

  // Ids are never 0; unsubscribing an unknown id does nothing.
  static int SubscribeTokenReceived(TokenHandler handler);
  static void UnsubscribeTokenReceived(int id);
  static int SubscribeMessageReceived(MessageHandler handler);
  static void UnsubscribeMessageReceived(int id);

  static void DeliverToken(const std::string& token);
  static void DeliverMessage(const std::string& from, const std::string& body);
  static size_t SubscriberCount();
  static void ResetForTests();
};

}  // namespace engine
