#include "engine/render/JpegErrorHandler.h"

#include <cstring>

#include <jerror.h>

namespace engine {

jpeg_error_mgr* JpegErrorHandler::Manager() {
  jpeg_std_error(&manager_);
  manager_.error_exit = &OnError;
  manager_.emit_message = &OnMessage;
  manager_.output_message = &OnOutput;
  return &manager_;
}

JpegErrorHandler& JpegErrorHandler::Of(j_common_ptr info) { return *static_cast<JpegErrorHandler*>(info->client_data); }

void JpegErrorHandler::Fail(const char* reason) {
  std::strncpy(message_, reason, sizeof(message_) - 1);
  message_[sizeof(message_) - 1] = '\0';
  std::longjmp(jump, 1);
}

void JpegErrorHandler::OnError(j_common_ptr info) {
  JpegErrorHandler& self = Of(info);
  (*info->err->format_message)(info, self.message_);
  std::longjmp(self.jump, 1);
}

void JpegErrorHandler::OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace output
  switch (info->err->msg_code) {
    // Entropy data that end early or do not decode: the library would fill the rest with grey and go on,
    // which would pass a damaged picture off as a good one.
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
      OnError(info);
    default:
      // Harmless ones (extra bytes before a marker, an unknown header revision, a missing end marker after
      // complete data) are let through.
      return;
  }
}

void JpegErrorHandler::OnOutput(j_common_ptr) {}

}  // namespace engine
