#pragma once
// Records the static Java calls the bridges make: each registered (class, method) pair answers `answer`
// and notes the call in order.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"

namespace vtest {

class JavaRecorder {
 public:
  struct Call {
    std::string className;
    std::string method;
    engine::JavaArgs args;
  };

  JavaRecorder() { engine::JavaBridge::ResetToDefaults(); }
  ~JavaRecorder() { engine::JavaBridge::ResetToDefaults(); }
  JavaRecorder(const JavaRecorder&) = delete;
  JavaRecorder& operator=(const JavaRecorder&) = delete;

  void Record(const std::string& className, std::initializer_list<const char*> methods, engine::JavaValue answer = {}) {
    for (const char* method : methods) {
      engine::JavaBridge::Register(className, method, [this, className, method, answer](const engine::JavaArgs& a) {
        calls.push_back({className, method, a});
        return answer;
      });
    }
  }
  // A static field of the class and its value.
  static void Field(const std::string& className, const char* field, engine::JavaValue value) {
    engine::JavaBridge::RegisterStaticField(className, field, std::move(value));
  }
  // The methods called, in order.
  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.method);
    return out;
  }

  std::vector<Call> calls;
};

}  // namespace vtest
