/*
 * Runs callbacks once per loop when the given frame reaches or passes theirs. AddCallback gathers
 * callbacks under one entry per frame, TryCall runs the entries that are due, and NewLoop makes
 * them eligible again. Callback lists are replaced, not edited, so a list being walked stays
 * intact while callbacks add or remove others.
 */
#include "visuals/FrameCallbacks.h"

#include <algorithm>

void FrameCallbacks::CallBack::operator()() const {
  if (native_ && *native_) (*native_)();
  if (script_.valid()) script_.Call();
}

void FrameCallbacks::FrameCallbackDesc::AddCallBack(const CallBack& callback) {
  auto next = std::make_shared<std::vector<CallBack>>();
  if (_callBack) {
    next->reserve(_callBack->size() + 1);
    // An equal callback is dropped and added at the end, so it runs once, last.
    for (const CallBack& c : *_callBack)
      if (!(c == callback)) next->push_back(c);
  }
  next->push_back(callback);
  _callBack = std::move(next);
}

void FrameCallbacks::FrameCallbackDesc::RemoveCallBack(const CallBack& callback) {
  if (!_callBack) return;
  auto next = std::make_shared<std::vector<CallBack>>();
  for (const CallBack& c : *_callBack)
    if (!(c == callback)) next->push_back(c);
  _callBack = std::move(next);
}

void FrameCallbacks::FrameCallbackDesc::Call() {
  if (!HasCallbacks()) return;
  // Set before the calls, so a nested TryCall does not run this entry again.
  Called = true;
  const std::shared_ptr<const std::vector<CallBack>> list = _callBack;
  for (const CallBack& c : *list) c();
}

void FrameCallbacks::AddCallback(int frame, const CallBack& callback) {
  auto& desc = descByFrame[frame];
  if (!desc) {
    desc = std::make_shared<FrameCallbackDesc>();
    frameList.push_back(frame);
    descList.push_back(desc);
  }
  desc->AddCallBack(callback);
}

void FrameCallbacks::RemoveCallback(const CallBack& callback) {
  for (const auto& desc : descList) desc->RemoveCallBack(callback);
}

void FrameCallbacks::NewLoop() {
  for (const auto& desc : descList) desc->Called = false;
}

void FrameCallbacks::TryCall(int frame) {
  // By index: a callback may add entries while we walk.
  for (size_t i = 0; i < descList.size(); ++i) {
    // An entry for frame 5 waits at 4 and still runs at 7 if 5 was skipped.
    if (frameList[i] > frame) continue;
    const std::shared_ptr<FrameCallbackDesc> desc = descList[i];
    if (!desc->Called) desc->Call();
  }
}
