/*
 * Drives the network classes from Lua as a script would and checks what crosses the binding:
 * bytes, text, nil, properties and errors. Each Run is a chunk of its own, so objects needed by a
 * later chunk are kept in Lua globals. The HTTP tests start a call in one chunk, then run frames
 * and poll keepWaiting from C++ until it ends.
 */
#include "net/NetBindings.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "NetworkProcessorFixture.h"
#include "support/LoopbackHttpServer.h"

using nlohmann::json;

namespace {

class NetBindingsTest : public nptest::NetworkProcessorTest {};

TEST_F(NetBindingsTest, RTCMessageKeepsItsBytesAndShowsThemAsText) {
  const engine::LuaValue content = Run("return RTCMessage.New('a\\0\\255').Content");
  // Lua reads \0 and \255 as single bytes; the explicit length of 3 keeps the NUL in the expected
  // string.
  EXPECT_EQ(content.AsString(), std::string("a\0\xFF", 3));
  // Each byte is the character of the same value: U+00FF is two bytes in UTF-8.
  const engine::LuaValue text = Run("return RTCMessage.New('a\\0\\255').String");
  EXPECT_EQ(text.AsString(), std::string("a\0\xC3\xBF", 4));
  EXPECT_TRUE(Run("return RTCMessage.New(nil).Content == nil").AsBool());
}

// The bytes "Receive" gets are the message's Content; a script reads them as text through RTCMessage.
TEST_F(NetBindingsTest, AReceivedGzipAnswerReadsAsTextThroughRTCMessage) {
  // The fixture's manager module calls OnReceive after it has added the raw bytes to Received, so
  // both forms of one message can be compared.
  Run("Texts = {} OnReceive = function(bytes) Texts[#Texts + 1] = RTCMessage.New(bytes).String end");
  devserver::GameServer server(json{{"echo", "gzip"}});
  NetworkProcessor* p = MakeProcessor(nptest::Address(server.Start()));
  Run("Net:Send('caf\\233')");  // é as one byte
  ASSERT_TRUE(FramesUntil([&] { return Strings("Texts").size() == 1; }));
  EXPECT_EQ(Strings("Texts")[0], "caf\xC3\xA9");
  EXPECT_EQ(Received()[0], "caf\xE9");
  // The gzip body was unpacked without breaking the connection.
  EXPECT_NE(p->CurrentClient(), nullptr);
}

TEST_F(NetBindingsTest, AScriptRunsAnHttpRequestThroughMyHttpWebResponse) {
  vtest::LoopbackHttpServer http;
  // The handler writes seen on a server thread while the test reads it on its own.
  std::mutex mutex;
  std::string seen;
  http.server().Post("/call", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex);
      seen = req.method + " " + req.get_header_value("X-Game") + " " + req.get_header_value("Content-Type") + " " +
             req.body;
    }
    res.set_content("answer", "text/plain");
  });
  ASSERT_TRUE(http.Start());

  Run("Call = Vantor.Network.MyHttpWebResponse.New('" + http.Url("/call") + "')");
  Run(R"lua(
    local request = Call.Request
    request.Method = 'POST'
    request.ContentType = 'text/plain'
    request.Timeout = 5000
    request:SetHeader('X-Game', 'vantor')
    request:SetBody('payload')
    assert(request.Method == 'POST' and request.Timeout == 5000)
    assert(Call:Start())
  )lua");
  // Polls from C++ between frames, so no Lua coroutine is needed.
  ASSERT_TRUE(vtest::FramesUntil([&] { return !Run("return Call:keepWaiting()").AsBool(); }));
  EXPECT_TRUE(Run("return Call.Success").AsBool());
  EXPECT_EQ(Run("return Call.Result").AsString(), "answer");
  EXPECT_EQ(Run("return Call.Request.RequestUri").AsString(), http.Url("/call"));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, "POST vantor text/plain payload");
  }

  // A URL that gives no HTTP request: the call still ends, as a failure.
  Run("Bad = Vantor.Network.MyHttpWebResponse.New('ftp://127.0.0.1/x')");
  // The missing request reaches Lua as nil, yet Start and keepWaiting can still be called.
  EXPECT_TRUE(Run("return Bad.Request == nil").AsBool());
  Run("Bad:Start()");
  ASSERT_TRUE(vtest::FramesUntil([&] { return !Run("return Bad:keepWaiting()").AsBool(); }));
  EXPECT_FALSE(Run("return Bad.Success").AsBool());
  // Drops the script's references and collects them while the server still exists.
  Run("Call = nil Bad = nil collectgarbage()");
}

// A script's call takes answers up to 8 MiB unless the script raises the limit; a value out of range is a
// Lua error naming the property and changes nothing.
TEST_F(NetBindingsTest, AScriptsCallHasAByteLimitItCanRaise) {
  vtest::LoopbackHttpServer http;
  // 8,388,609 bytes, one more than the default limit.
  constexpr size_t kAnswer = (8u << 20) + 1;
  http.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(kAnswer, 'a'), "text/plain");
  });
  ASSERT_TRUE(http.Start());
  const std::string url = http.Url("/big");

  Run("Default = Vantor.Network.MyHttpWebResponse.New('" + url + "')");
  EXPECT_EQ(Run("return Default.MaxResponseBytes").AsNumber(), 8 << 20);
  // Covers zero, a negative, one byte over 256 MiB, a number too large for any integer type, and
  // NaN. NaN is false in every ordered comparison, so a test for "too small or too large" alone
  // would let it through.
  for (const char* value : {"0", "-1", "268435457", "1e300", "0/0"}) {
    SCOPED_TRACE(value);
    EXPECT_NE(Fail(std::string("Default.MaxResponseBytes = ") + value).find("MaxResponseBytes"), std::string::npos);
    // The old limit must survive each refused assignment.
    EXPECT_EQ(Run("return Default.MaxResponseBytes").AsNumber(), 8 << 20);
  }
  // 16 MiB leaves room for the answer. Both calls fetch the same URL, so only the limit can make
  // their outcomes differ.
  Run("Raised = Vantor.Network.MyHttpWebResponse.New('" + url + "') Raised.MaxResponseBytes = 16777216");
  Run("assert(Default:Start()) assert(Raised:Start())");
  ASSERT_TRUE(vtest::FramesUntil(
      [&] { return !Run("return Default:keepWaiting()").AsBool() && !Run("return Raised:keepWaiting()").AsBool(); }));
  EXPECT_FALSE(Run("return Default.Success").AsBool());
  EXPECT_NE(Run("return Default.Result").AsString().find("limit"), std::string::npos);
  EXPECT_TRUE(Run("return Raised.Success").AsBool());
  // The length is taken in Lua, so just a number crosses to C++ instead of the whole text.
  EXPECT_EQ(Run("return #Raised.Result").AsNumber(), static_cast<double>(kAnswer));
  Run("Default = nil Raised = nil collectgarbage()");
}

}  // namespace
