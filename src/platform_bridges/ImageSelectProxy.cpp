/*
 * Routes the image picker's message to the Lua script on the same object.
 */
#include "platform_bridges/ImageSelectProxy.h"

#include "engine/core/GameObject.h"
#include "script_host/LuaBehaviour.h"

void ImageSelectProxy::OnReceiveImagePath(const std::string& path) {
  if (path.empty()) return;
  if (LuaBehaviour* script = GetComponent<LuaBehaviour>()) script->CallMethod("OnReceiveImagePath", path);
}

bool ImageSelectProxy::ReceiveMessage(std::string_view method, const engine::MessageArg& arg) {
  if (method != "OnReceiveImagePath") return false;
  const std::string* text = std::get_if<std::string>(&arg);
  // An argument that is not text becomes an empty path, which is ignored, yet the message still
  // counts as handled.
  OnReceiveImagePath(text != nullptr ? *text : std::string());
  return true;
}
