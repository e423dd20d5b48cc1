#pragma once
// Callbacks of one animation of one player, by frame: each entry fires once per loop when the play
// position reaches or passes its frame.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/lua/LuaFunction.h"

class FrameCallbacks {
 public:
  // A callback without arguments. Two are the same when they wrap the same script function, or are copies
  // of one native callback.
  class CallBack {
   public:
    CallBack() = default;
    explicit CallBack(std::function<void()> native)
        : native_(std::make_shared<std::function<void()>>(std::move(native))) {}
    explicit CallBack(engine::LuaFunction script) : script_(std::move(script)) {}

    void operator()() const;
    explicit operator bool() const { return (native_ && *native_) || script_.valid(); }
    friend bool operator==(const CallBack& a, const CallBack& b) {
      return a.native_ == b.native_ && a.script_ == b.script_;
    }

   private:
    std::shared_ptr<std::function<void()>> native_;
    engine::LuaFunction script_;
  };

  // One frame's callbacks. The list is replaced whole on every change, so a call sees the list as it was
  // when it began.
  class FrameCallbackDesc {
   public:
    bool Called = false;

    // Present once afterwards: removed first, then added.
    void AddCallBack(const CallBack& callback);
    void RemoveCallBack(const CallBack& callback);
    bool HasCallbacks() const { return _callBack && !_callBack->empty(); }
    // With callbacks: sets Called, then calls them.
    void Call();

   private:
    std::shared_ptr<const std::vector<CallBack>> _callBack;
  };

  std::map<int, std::shared_ptr<FrameCallbackDesc>> descByFrame;
  std::vector<int> frameList;  // frames in the order their entries were made
  std::vector<std::shared_ptr<FrameCallbackDesc>> descList;

  void AddCallback(int frame, const CallBack& callback);
  // From every entry; the entries stay.
  void RemoveCallback(const CallBack& callback);
  // Clears every entry's Called mark.
  void NewLoop();
  // Calls, in entry order, every entry with callbacks at or before `frame` that has not been called.
  void TryCall(int frame);
};
