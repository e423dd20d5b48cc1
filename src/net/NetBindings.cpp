/*
 * Describes the network classes to the script layer and turns some refusals into script errors:
 * for a missing server address or a size limit out of range, the wrappers here throw where the C++
 * methods answer false. An HTTP call is driven by the script, which sets up Request, calls Start,
 * polls keepWaiting and then reads Success and Result.
 */
#include "net/NetBindings.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/text/Utf8.h"
#include "foundation/StringBytes.h"
#include "net/HttpWebRequest.h"
#include "net/MyHttpWebResponse.h"
#include "net/NetworkProcessor.h"
#include "net/RTCMessage.h"
#include "script_host/LuaBehaviour.h"

using Vantor::StringBytes;
using Vantor::Network::HttpWebRequest;
using Vantor::Network::MyHttpWebResponse;

namespace {

// The script's call fails, as a missing server address is the script's mistake.
void RaiseWithoutAddress(bool connected) {
  // Send has queued its message before this throws, so the message stays there until a connection
  // takes it or Clear drops it.
  if (!connected) throw std::invalid_argument("no server address to connect to (url)");
}

}  // namespace

void RegisterNetBindings() { engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindNetClasses); }

void BindNetClasses(engine::LuaRegistry& r) {
  // Send and ReConnect go through wrappers that turn a false result into an error; after shutdown
  // both answer true, so nothing is thrown then.
  r.BindClass<NetworkProcessor, LuaBehaviour>("NetworkProcessor")
      .Method("SetServerURL", [](NetworkProcessor& p, std::string url) { p.SetServerURL(std::move(url)); })
      .Method("Send", [](NetworkProcessor& p, const StringBytes& message) { RaiseWithoutAddress(p.Send(message)); })
      .Method("Clear", &NetworkProcessor::Clear)
      .Method("ReConnect", [](NetworkProcessor& p) { RaiseWithoutAddress(p.ReConnect()); });

  // The text view reaches Lua as UTF-8: each byte is the character U+0000 to U+00FF of the same value.
  r.BindClass<RTCMessage>("RTCMessage")
      .Constructor([](const StringBytes& content) { return std::make_shared<RTCMessage>(content); })
      .Property("Content", [](const RTCMessage& m) { return StringBytes(m.Content); })
      .Property("String", [](const RTCMessage& m) { return engine::Utf8::FromUtf16(m.String()); });

  // No constructor is bound: a script gets its request from the Request property of
  // MyHttpWebResponse. RequestUri has a getter only, so the URL that Create checked stays as it
  // was.
  r.BindClass<HttpWebRequest>("Vantor.Network.HttpWebRequest")
      .Property("RequestUri", &HttpWebRequest::RequestUri)
      .Property("Method", &HttpWebRequest::Method, &HttpWebRequest::Method)
      .Property("ContentType", &HttpWebRequest::ContentType, &HttpWebRequest::ContentType)
      .Property("Timeout", &HttpWebRequest::Timeout, &HttpWebRequest::Timeout)
      .Method("SetHeader", [](HttpWebRequest& q, std::string name, std::string value) {
        q.SetHeader(std::move(name), std::move(value));
      })
      .Method("SetBody", [](HttpWebRequest& q, std::string body) { q.SetBody(std::move(body)); });

  // With a URL that is not http or https, Request is null, yet Start can still be called and
  // leaves the failure in Result.
  r.BindClass<MyHttpWebResponse>("Vantor.Network.MyHttpWebResponse")
      .Constructor<std::string>()
      .Method("Start", &MyHttpWebResponse::Start)
      .Method("keepWaiting", &MyHttpWebResponse::keepWaiting)
      .Property("Request", [](const MyHttpWebResponse& m) { return m.Request(); })
      .Property(
          "MaxResponseBytes", [](const MyHttpWebResponse& m) { return m.MaxResponseBytes(); },
          [](MyHttpWebResponse& m, int64_t bytes) {
            // 0 or 268435457 throws and the earlier limit stays; 268435456 (256 MiB) is the
            // largest value taken.
            if (!m.SetMaxResponseBytes(bytes)) {
              throw std::invalid_argument("MaxResponseBytes must be from 1 to " +
                                          std::to_string(MyHttpWebResponse::kMaxResponseBytesCeiling));
            }
          })
      .Property("Success", &MyHttpWebResponse::Success)
      .Property("Result", &MyHttpWebResponse::Result);
}
