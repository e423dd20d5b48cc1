#include "engine/platform/JavaBridge.h"

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/log/Log.h"
#include "engine/platform/DesktopDevice.h"
#include "engine/threading/MainThreadQueue.h"

namespace engine {
namespace {

using Key = std::pair<std::string, std::string>;  // class, method
using Handlers = std::map<Key, std::shared_ptr<const JavaBridge::Handler>>;

void AddDefault(Handlers& handlers, const char* className, const char* methodName, JavaBridge::Handler handler) {
  handlers[{className, methodName}] = std::make_shared<const JavaBridge::Handler>(std::move(handler));
}

// Desktop answers for the device queries; other Java classes are unknown until something registers them.
Handlers Defaults() {
  Handlers handlers;
  const char* device = DesktopDevice::kClassName;
  AddDefault(handlers, device, "GetCPU", [](const JavaArgs&) { return JavaValue(DesktopDevice::CpuName()); });
  AddDefault(handlers, device, "GetMaxCpuFreq", [](const JavaArgs&) { return JavaValue(DesktopDevice::MaxCpuFreq()); });
  AddDefault(handlers, device, "GetDeviceID", [](const JavaArgs&) { return JavaValue(DesktopDevice::DeviceId()); });
  AddDefault(handlers, device, "GetCountry", [](const JavaArgs&) { return JavaValue(DesktopDevice::Country()); });
  return handlers;
}

using Fields = std::map<Key, std::shared_ptr<const JavaBridge::FieldReader>>;  // class, field

// The desktop player runs one activity the whole time.
Fields DefaultFields() {
  Fields fields;
  const JavaValue activity(JavaObject{"android.app.Activity", 1});
  fields[{JavaBridge::kPlayerClass, JavaBridge::kCurrentActivityField}] =
      std::make_shared<const JavaBridge::FieldReader>([activity] { return activity; });
  return fields;
}

struct BridgeState {
  std::mutex mutex;
  Handlers handlers = Defaults();
  Fields fields = DefaultFields();
  JavaBridge::AnswerDelivery delivery;
};

BridgeState& State() {
  static BridgeState* state = new BridgeState();  // never destroyed: Java answers may arrive during exit
  return *state;
}

template <class Map>
bool Lists(const Map& map, const std::string& className) {
  auto it = map.lower_bound({className, std::string()});
  return it != map.end() && it->first.first == className;
}

bool KnowsClass(const BridgeState& state, const std::string& className) {
  return Lists(state.handlers, className) || Lists(state.fields, className);
}

}  // namespace

JavaException::JavaException(std::string className, std::string methodName, const std::string& message)
    : std::runtime_error(message), className_(std::move(className)), methodName_(std::move(methodName)) {}

bool JavaBridge::Register(const std::string& className, const std::string& methodName, Handler handler) {
  if (className.empty() || methodName.empty() || !handler) {
    Log::Error("JavaBridge: Register needs a class name, a method name and a handler");
    return false;
  }
  auto shared = std::make_shared<const Handler>(std::move(handler));
  std::lock_guard<std::mutex> lock(State().mutex);
  State().handlers[{className, methodName}] = std::move(shared);
  return true;
}

bool JavaBridge::Unregister(const std::string& className, const std::string& methodName) {
  std::shared_ptr<const Handler> removed;  // released outside the lock: a handler's captures may call back in
  std::lock_guard<std::mutex> lock(State().mutex);
  auto it = State().handlers.find({className, methodName});
  if (it == State().handlers.end()) return false;
  removed = std::move(it->second);
  State().handlers.erase(it);
  return true;
}

bool JavaBridge::RegisterStaticField(const std::string& className, const std::string& fieldName, FieldReader reader) {
  if (className.empty() || fieldName.empty() || !reader) {
    Log::Error("JavaBridge: RegisterStaticField needs a class name, a field name and a reader");
    return false;
  }
  auto shared = std::make_shared<const FieldReader>(std::move(reader));
  std::lock_guard<std::mutex> lock(State().mutex);
  State().fields[{className, fieldName}] = std::move(shared);
  return true;
}

bool JavaBridge::RegisterStaticField(const std::string& className, const std::string& fieldName, JavaValue value) {
  return RegisterStaticField(className, fieldName, [value = std::move(value)] { return value; });
}

bool JavaBridge::UnregisterStaticField(const std::string& className, const std::string& fieldName) {
  std::shared_ptr<const FieldReader> removed;  // released outside the lock
  std::lock_guard<std::mutex> lock(State().mutex);
  auto it = State().fields.find({className, fieldName});
  if (it == State().fields.end()) return false;
  removed = std::move(it->second);
  State().fields.erase(it);
  return true;
}

void JavaBridge::ResetToDefaults() {
  Handlers fresh = Defaults();
  Fields freshFields = DefaultFields();
  std::lock_guard<std::mutex> lock(State().mutex);
  State().handlers.swap(fresh);
  State().fields.swap(freshFields);
}

JavaValue JavaBridge::GetStaticField(const std::string& className, const std::string& fieldName) {
  std::shared_ptr<const FieldReader> reader;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    auto it = State().fields.find({className, fieldName});
    if (it != State().fields.end()) {
      reader = it->second;
    } else if (!KnowsClass(State(), className)) {
      throw JavaException(className, fieldName, "java.lang.ClassNotFoundException: " + className);
    } else {
      throw JavaException(className, fieldName,
                          "java.lang.NoSuchFieldError: no static field \"" + fieldName + "\" in class " + className);
    }
  }
  try {
    return (*reader)();
  } catch (const JavaException&) {
    throw;
  } catch (const std::exception& e) {
    throw JavaException(className, fieldName, className + "." + fieldName + ": " + e.what());
  } catch (...) {
    throw JavaException(className, fieldName, className + "." + fieldName + ": unknown failure");
  }
}

JavaValue JavaBridge::CallStatic(const std::string& className, const std::string& methodName, const JavaArgs& args) {
  std::shared_ptr<const Handler> handler;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    auto it = State().handlers.find({className, methodName});
    if (it != State().handlers.end()) {
      handler = it->second;
    } else if (!KnowsClass(State(), className)) {
      throw JavaException(className, methodName, "java.lang.ClassNotFoundException: " + className);
    } else {
      throw JavaException(className, methodName,
                          "java.lang.NoSuchMethodError: no static method \"" + methodName + "\" in class " + className);
    }
  }
  // Outside the lock, so a handler may call or register others.
  try {
    return (*handler)(args);
  } catch (const JavaException&) {
    throw;
  } catch (const std::exception& e) {
    throw JavaException(className, methodName, className + "." + methodName + ": " + e.what());
  } catch (...) {
    throw JavaException(className, methodName, className + "." + methodName + ": unknown failure");
  }
}

void JavaBridge::ThrowWrongType(const std::string& className, const std::string& methodName, const JavaValue& result,
                                const char* expected) {
  throw JavaException(className, methodName,
                      className + "." + methodName + " returned " + result.Describe() + ", expected " + expected);
}

void JavaBridge::PostAnswer(const std::string& objectName, const std::string& methodName, const std::string& text) {
  MainThreadQueue::Instance().Post([objectName, methodName, text] {
    AnswerDelivery delivery;
    {
      std::lock_guard<std::mutex> lock(State().mutex);
      delivery = State().delivery;
    }
    if (!delivery) {
      // The text is not logged: answers carry purchase and sign-in data.
      Log::Warning("JavaBridge: no answer delivery set; answer to " + objectName + "." + methodName + " dropped");
      return;
    }
    delivery(objectName, methodName, text);
  });
}

void JavaBridge::SetAnswerDelivery(AnswerDelivery delivery) {
  AnswerDelivery old;  // released outside the lock
  std::lock_guard<std::mutex> lock(State().mutex);
  old = std::exchange(State().delivery, std::move(delivery));
}

}  // namespace engine
