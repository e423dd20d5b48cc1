#pragma once
// Receiver of the image picker's answer (message "OnReceiveImagePath" with the chosen file's path): hands a
// non-empty path to the script of the object's script-bound component.
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"

class ImageSelectProxy : public engine::Behaviour {
 public:
  void OnReceiveImagePath(const std::string& path);
  bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override;
};
