#pragma once
// libjpeg's error handling made safe for outside input: its errors, and the warnings that mean picture data
// were lost or damaged, jump back to the caller's setjmp point with the library's message, where its default
// handler would print and exit the process.
#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE without including it

#include <jpeglib.h>

namespace engine {

class JpegErrorHandler {
 public:
  // Installs the handler on a compress or decompress struct, before jpeg_create_*. The caller then calls
  // setjmp(jump) in the function that makes the libjpeg calls; only trivially destructible objects may live
  // between that point and the library, since a jump passes over them.
  template <class Info>
  void Attach(Info& info) {
    info.err = Manager();
    info.client_data = this;
  }
  // Jumps back with `reason` as the message.
  [[noreturn]] void Fail(const char* reason);
  // The handler attached to `info`.
  static JpegErrorHandler& Of(j_common_ptr info);

  const char* message() const { return message_; }
  std::jmp_buf jump{};

 private:
  jpeg_error_mgr* Manager();
  [[noreturn]] static void OnError(j_common_ptr info);
  static void OnMessage(j_common_ptr info, int level);
  static void OnOutput(j_common_ptr info);

  jpeg_error_mgr manager_{};
  char message_[JMSG_LENGTH_MAX] = {};
};

}  // namespace engine
