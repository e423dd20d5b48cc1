/*
 * Checks the bridge through which C++ calls static Java methods, reads static fields and receives
 * answers, served here by C++ handlers registered under class and member names. A call finds its
 * handler, passes the arguments and converts the returned JavaValue to the requested type; a
 * missing or throwing handler or a refused conversion surfaces as a JavaException. Answers go the
 * other way: PostAnswer queues them, and draining MainThreadQueue hands them to the delivery
 * function. Handlers, delivery function and queue are shared by the whole process, so the fixture
 * clears them between its tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/LogCapture.h"
#include "engine/platform/JavaBridge.h"
#include "engine/threading/MainThreadQueue.h"

using engine::JavaArgs;
using engine::JavaBridge;
using engine::JavaException;
using engine::JavaValue;

namespace {

constexpr const char* kDevice = "com.vantorplay.device.DeviceUtils";
constexpr const char* kBridge = "com.vantorplay.GoogleBridge";

class JavaBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test thread takes the part of the main thread, on which the queued answers are drained.
    engine::MainThread::Set();
    JavaBridge::ResetToDefaults();
  }
  void TearDown() override {
    JavaBridge::ResetToDefaults();
    // A test's delivery function may capture its local variables by reference, so it must be gone
    // before the queue is drained below. Answers left over then reach no dead variables and do not
    // leak into the next test.
    JavaBridge::SetAnswerDelivery({});
    engine::MainThreadQueue::Instance().Drain();
  }
};

// Makes a call that should fail and returns the exception's text, checking on the way that the
// exception names the class and method called. If the call succeeds, the returned "no failure"
// makes the caller's comparison fail with a readable message.
std::string FailureOf(const std::string& className, const std::string& method) {
  try {
    JavaBridge::CallStatic(className, method);
  } catch (const JavaException& e) {
    EXPECT_EQ(e.className(), className);
    EXPECT_EQ(e.methodName(), method);
    return e.what();
  }
  return "no failure";
}

}  // namespace

TEST(JavaValue, IntegersBecomeJavaIntsOrLongsByRange) {
  EXPECT_EQ(JavaValue(5).type(), JavaValue::Type::Int);
  EXPECT_EQ(JavaValue(int16_t{5}).type(), JavaValue::Type::Int);
  EXPECT_EQ(JavaValue(uint16_t{5}).type(), JavaValue::Type::Int);
  // A small value does not narrow the type: 5 held in an int64_t is still a long.
  EXPECT_EQ(JavaValue(int64_t{5}).type(), JavaValue::Type::Long);
  // 4000000000 is above 2147483647, the largest Java int, so it needs a long to keep its value.
  EXPECT_EQ(JavaValue(uint32_t{4000000000u}).type(), JavaValue::Type::Long);
  EXPECT_EQ(JavaValue(uint32_t{4000000000u}).As<int64_t>(), 4000000000);
  EXPECT_EQ(JavaValue(true).type(), JavaValue::Type::Bool);
  EXPECT_EQ(JavaValue("text").type(), JavaValue::Type::String);
  // A null text pointer becomes Java null, not an empty string.
  EXPECT_EQ(JavaValue(static_cast<const char*>(nullptr)).type(), JavaValue::Type::None);
  EXPECT_EQ(JavaValue(1.5f).type(), JavaValue::Type::Float);
  EXPECT_EQ(JavaValue(1.5).type(), JavaValue::Type::Double);
}

TEST_F(JavaBridgeTest, ARegisteredHandlerGetsTheArgumentsAndAnswersTheCall) {
  JavaArgs seen;
  ASSERT_TRUE(JavaBridge::Register(kBridge, "Purchase", [&](const JavaArgs& args) {
    // Copied out, so the arguments can be compared after the call has returned.
    seen = args;
    return JavaValue(true);
  }));
  JavaValue result = JavaBridge::CallStatic(kBridge, "Purchase", {"sku.gems", 3, int64_t{1} << 40, 0.5, nullptr});
  EXPECT_EQ(result, JavaValue(true));
  EXPECT_EQ(seen, (JavaArgs{"sku.gems", 3, int64_t{1} << 40, 0.5, nullptr}));
  // The handler overwrites seen again here, so this call has to come after the comparison.
  EXPECT_TRUE(JavaBridge::CallStatic<bool>(kBridge, "Purchase"));
}

TEST_F(JavaBridgeTest, TypedCallsConvertAsJavaResultsDoAndRefuseTheRest) {
  struct Case {
    JavaValue result;
    const char* as;
    bool converts;
  };
  // Widening works (int to long, float to double), but narrowing is refused even when the value
  // would fit, as with the long 7 read as int. Null converts to string but not to int, and there
  // is no conversion between numbers and text or from int to bool.
  const Case cases[] = {
      {JavaValue(7), "int", true},          {JavaValue(7), "long", true},
      {JavaValue(int64_t{7}), "int", false}, {JavaValue(1.5f), "double", true},
      {JavaValue(1.5), "float", false},     {JavaValue(nullptr), "string", true},
      {JavaValue(7), "string", false},      {JavaValue("7"), "int", false},
      {JavaValue(nullptr), "int", false},   {JavaValue(1), "bool", false},
  };
  for (const Case& c : cases) {
    // Registering the same name again replaces the handler. This one refers to the loop's current
    // case, so it is called only within the same pass.
    JavaBridge::Register(kBridge, "Value", [&](const JavaArgs&) { return c.result; });
    std::string as = c.as;
    // The target type is a template argument and cannot be picked by a runtime string, so there is
    // one branch for each type and just one of them runs.
    auto call = [&] {
      if (as == "int") JavaBridge::CallStatic<int32_t>(kBridge, "Value");
      if (as == "long") JavaBridge::CallStatic<int64_t>(kBridge, "Value");
      if (as == "float") JavaBridge::CallStatic<float>(kBridge, "Value");
      if (as == "double") JavaBridge::CallStatic<double>(kBridge, "Value");
      if (as == "string") JavaBridge::CallStatic<std::string>(kBridge, "Value");
      if (as == "bool") JavaBridge::CallStatic<bool>(kBridge, "Value");
    };
    if (c.converts) {
      EXPECT_NO_THROW(call()) << c.result.Describe() << " as " << as;
    } else {
      EXPECT_THROW(call(), JavaException) << c.result.Describe() << " as " << as;
    }
  }
  JavaBridge::Register(kBridge, "Value", [](const JavaArgs&) { return JavaValue(nullptr); });
  EXPECT_EQ(JavaBridge::CallStatic<std::string>(kBridge, "Value"), "");  // Java null reads as empty text
  JavaBridge::Register(kBridge, "Value", [](const JavaArgs&) { return JavaValue(1.5f); });
  EXPECT_EQ(JavaBridge::CallStatic<double>(kBridge, "Value"), 1.5);
  // Asking for void drops the result, whatever its type.
  EXPECT_NO_THROW(JavaBridge::CallStatic<void>(kBridge, "Value"));
}

TEST_F(JavaBridgeTest, UnknownClassesAndMethodsFailWithAJavaException) {
  EXPECT_EQ(FailureOf("com.example.Missing", "Run"), "java.lang.ClassNotFoundException: com.example.Missing");
  // The class is known through the desktop defaults, so the error is about the method and not the
  // class.
  EXPECT_EQ(FailureOf(kDevice, "Vibrate"),
            "java.lang.NoSuchMethodError: no static method \"Vibrate\" in class com.vantorplay.device.DeviceUtils");
  EXPECT_THROW(JavaBridge::CallStatic<int>(kBridge, "Anything"), JavaException);
}

TEST_F(JavaBridgeTest, AFailingHandlerReachesTheCallerAsAJavaException) {
  // The three handlers cover the ways to fail: a standard exception has its text prefixed with
  // class and method, a JavaException passes with its text unchanged, and a thrown int, which
  // carries no text, is reported as an unknown failure.
  JavaBridge::Register(kBridge, "Std", [](const JavaArgs&) -> JavaValue { throw std::runtime_error("store down"); });
  JavaBridge::Register(kBridge, "Java", [](const JavaArgs&) -> JavaValue {
    throw JavaException(kBridge, "Java", "java.lang.IllegalStateException: not connected");
  });
  JavaBridge::Register(kBridge, "Odd", [](const JavaArgs&) -> JavaValue { throw 3; });
  EXPECT_EQ(FailureOf(kBridge, "Std"), "com.vantorplay.GoogleBridge.Std: store down");
  EXPECT_EQ(FailureOf(kBridge, "Java"), "java.lang.IllegalStateException: not connected");
  EXPECT_EQ(FailureOf(kBridge, "Odd"), "com.vantorplay.GoogleBridge.Odd: unknown failure");
}

TEST_F(JavaBridgeTest, TestHandlersReplaceDefaultsUntilReset) {
  ASSERT_TRUE(JavaBridge::Register(kDevice, "GetCPU", [](const JavaArgs&) { return JavaValue("Test SoC"); }));
  ASSERT_TRUE(JavaBridge::Register(kBridge, "Init", [](const JavaArgs&) { return JavaValue(); }));
  EXPECT_EQ(JavaBridge::CallStatic<std::string>(kDevice, "GetCPU"), "Test SoC");
  // The reset does two things: it brings back the default behind the replaced GetCPU and removes
  // Init, which had no default.
  JavaBridge::ResetToDefaults();
  // Only the difference is checked, because the real answer depends on the machine.
  EXPECT_NE(JavaBridge::CallStatic<std::string>(kDevice, "GetCPU"), "Test SoC");
  EXPECT_THROW(JavaBridge::CallStatic(kBridge, "Init"), JavaException);

  // Unregister takes away the default itself, so the next call fails instead of falling back to
  // it.
  EXPECT_TRUE(JavaBridge::Unregister(kDevice, "GetCPU"));
  EXPECT_FALSE(JavaBridge::Unregister(kDevice, "GetCPU"));
  EXPECT_THROW(JavaBridge::CallStatic(kDevice, "GetCPU"), JavaException);
  // Registration refuses an empty handler and an empty class name and reports this by returning
  // false.
  EXPECT_FALSE(JavaBridge::Register(kDevice, "GetCPU", {}));
  EXPECT_FALSE(JavaBridge::Register("", "GetCPU", [](const JavaArgs&) { return JavaValue(); }));
}

TEST_F(JavaBridgeTest, DesktopDefaultsAnswerTheDeviceQueriesWithTheirTypes) {
  EXPECT_EQ(JavaBridge::CallStatic(kDevice, "GetCPU").type(), JavaValue::Type::String);
  EXPECT_EQ(JavaBridge::CallStatic(kDevice, "GetDeviceID").type(), JavaValue::Type::String);
  EXPECT_EQ(JavaBridge::CallStatic(kDevice, "GetCountry").type(), JavaValue::Type::String);
  // Zero is accepted, since a machine may offer no readable frequency.
  EXPECT_GE(JavaBridge::CallStatic<int32_t>(kDevice, "GetMaxCpuFreq"), 0);
  // Stable across calls: the identity store relies on it.
  EXPECT_EQ(JavaBridge::CallStatic<std::string>(kDevice, "GetDeviceID"),
            JavaBridge::CallStatic<std::string>(kDevice, "GetDeviceID"));
}

TEST_F(JavaBridgeTest, StaticFieldsAreReadApartFromMethods) {
  constexpr const char* kConnector = "com.vantorplay.googleplatform.GoogleConnector";
  int reads = 0;
  // The reader counts its own calls, so a cached value would show up as a second 1 below.
  ASSERT_TRUE(JavaBridge::RegisterStaticField(kConnector, "errorcode", [&reads] { return JavaValue(++reads); }));
  EXPECT_EQ(JavaBridge::GetStaticField<int32_t>(kConnector, "errorcode"), 1);
  EXPECT_EQ(JavaBridge::GetStaticField<int32_t>(kConnector, "errorcode"), 2) << "read anew each time";
  // A field is no method, and the other way round.
  EXPECT_THROW(JavaBridge::CallStatic(kConnector, "errorcode"), JavaException);
  JavaBridge::Register(kConnector, "connect", [](const JavaArgs&) { return JavaValue(); });
  try {
    JavaBridge::GetStaticField(kConnector, "connect");
    // Reached only if the read did not throw. ADD_FAILURE records the failure without throwing, so
    // the catch below does not swallow it.
    ADD_FAILURE() << "no failure";
  } catch (const JavaException& e) {
    EXPECT_STREQ(e.what(), "java.lang.NoSuchFieldError: no static field \"connect\" in class "
                           "com.vantorplay.googleplatform.GoogleConnector");
  }
  EXPECT_THROW(JavaBridge::GetStaticField("com.example.Missing", "x"), JavaException);
  // Typed field reads refuse a wrong type as typed calls do: an int is not text.
  EXPECT_THROW(JavaBridge::GetStaticField<std::string>(kConnector, "errorcode"), JavaException);
  JavaBridge::RegisterStaticField(kConnector, "broken", [] () -> JavaValue { throw std::runtime_error("no SDK"); });
  EXPECT_THROW(JavaBridge::GetStaticField(kConnector, "broken"), JavaException);
  // A field may also be registered with a fixed value instead of a reader; here the empty name is
  // what gets refused.
  EXPECT_FALSE(JavaBridge::RegisterStaticField(kConnector, "", JavaValue(1)));

  EXPECT_TRUE(JavaBridge::UnregisterStaticField(kConnector, "errorcode"));
  EXPECT_FALSE(JavaBridge::UnregisterStaticField(kConnector, "errorcode"));
  JavaBridge::ResetToDefaults();
  EXPECT_THROW(JavaBridge::GetStaticField(kConnector, "broken"), JavaException);

  // The desktop player runs one activity: an object, handed back to Java as it is.
  const auto activity =
      JavaBridge::GetStaticField<engine::JavaObject>(JavaBridge::kPlayerClass, JavaBridge::kCurrentActivityField);
  EXPECT_EQ(JavaValue(activity).type(), JavaValue::Type::Object);
  EXPECT_EQ(JavaValue(activity).As<engine::JavaObject>(), activity);
  // As gives an empty result when the type does not fit, while the typed calls above throw.
  EXPECT_FALSE(JavaValue(activity).As<std::string>());
}

TEST_F(JavaBridgeTest, AHandlerMayCallAndRegisterOthers) {
  JavaBridge::Register(kBridge, "Inner",
                       [](const JavaArgs& args) { return JavaValue(args.at(0).As<int32_t>().value() * 2); });
  JavaBridge::Register(kBridge, "Outer", [](const JavaArgs&) {
    // Changes the handler table while Outer's own handler is still running, so the bridge must not
    // hold a plain lock on the table during a handler call.
    JavaBridge::Register(kBridge, "Late", [](const JavaArgs&) { return JavaValue(1); });
    return JavaBridge::CallStatic(kBridge, "Inner", {21});
  });
  EXPECT_EQ(JavaBridge::CallStatic<int32_t>(kBridge, "Outer"), 42);
  // Late exists only once Outer has run, so these two calls cannot change places.
  EXPECT_EQ(JavaBridge::CallStatic<int32_t>(kBridge, "Late"), 1);
}

TEST_F(JavaBridgeTest, AnswersArriveInTheFrameLoopInOrderNeverInsideTheCall) {
  struct Answer {
    std::string object, method, text;
    // The thread that ran the delivery, kept to show that an answer posted from another thread
    // still arrives on the draining one.
    std::thread::id thread;
  };
  std::vector<Answer> answers;
  JavaBridge::SetAnswerDelivery([&](const std::string& o, const std::string& m, const std::string& t) {
    answers.push_back({o, m, t, std::this_thread::get_id()});
  });
  JavaBridge::PostAnswer("paymentmanager", "PaymentCallback", "{\"code\":0}");
  std::thread javaThread([] { JavaBridge::PostAnswer("vkobj", "VKCallback", "token"); });
  // Joining before the checks makes sure the second post is complete and fixes the order: the main
  // thread's answer first, then the other thread's.
  javaThread.join();
  // Even the answer posted from the main thread has to wait for the drain.
  EXPECT_TRUE(answers.empty());
  engine::MainThreadQueue::Instance().Drain();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].object, "paymentmanager");
  EXPECT_EQ(answers[0].method, "PaymentCallback");
  EXPECT_EQ(answers[0].text, "{\"code\":0}");
  EXPECT_EQ(answers[1].object, "vkobj");
  EXPECT_EQ(answers[1].thread, std::this_thread::get_id());
}

TEST_F(JavaBridgeTest, AnAnswerWithNowhereToGoIsLoggedWithoutItsText) {
  // Starts capturing before the post, so a line logged while posting or while draining is seen. No
  // delivery function is set in this test, which leaves the answer without a receiver.
  engine::LogCapture capture;
  JavaBridge::PostAnswer("googleplusobj", "GooglePlusCallback", "secret-token");
  engine::MainThreadQueue::Instance().Drain();
  // The log names the target object and method, which is enough to trace the lost answer, while
  // its text, which may be a token, stays out.
  EXPECT_TRUE(capture.Contains("googleplusobj.GooglePlusCallback"));
  EXPECT_FALSE(capture.Contains("secret-token"));
}
