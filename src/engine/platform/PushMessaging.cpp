#include "engine/platform/PushMessaging.h"

#include <map>
#include <utility>

namespace engine {
namespace {

struct State {
  int nextId = 1;
  std::map<int, PushMessaging::TokenHandler> tokens;
  std::map<int, PushMessaging::MessageHandler> messages;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

int PushMessaging::SubscribeTokenReceived(TokenHandler handler) {
  const int id = S().nextId++;
  S().tokens.emplace(id, std::move(handler));
  return id;
}

void PushMessaging::UnsubscribeTokenReceived(int id) { S().tokens.erase(id); }

int PushMessaging::SubscribeMessageReceived(MessageHandler handler) {
  const int id = S().nextId++;
  S().messages.emplace(id, std::move(handler));
  return id;
}

void PushMessaging::UnsubscribeMessageReceived(int id) { S().messages.erase(id); }

void PushMessaging::DeliverToken(const std::string& token) {
  // A copy: a handler may unsubscribe while the event runs.
  const auto handlers = S().tokens;
  for (const auto& [id, handler] : handlers)
    if (handler) handler(token);
}

void PushMessaging::DeliverMessage(const std::string& from, const std::string& body) {
  const auto handlers = S().messages;
  for (const auto& [id, handler] : handlers)
    if (handler) handler(from, body);
}

size_t PushMessaging::SubscriberCount() { return S().tokens.size() + S().messages.size(); }

void PushMessaging::ResetForTests() { S() = State(); }

}  // namespace engine
