/*
 * Turns the result of a web request into an error text whose prefix depends on the kind of
 * failure.
 */
#include "net/TransferError.h"

#include "engine/web/WebRequest.h"

namespace Vantor::Network {

std::string TransferErrorText(const engine::WebRequest& request) {
  const engine::WebRequestResult result = request.result();
  // A request still in progress gives an empty text too, so empty alone does not prove success.
  if (result == engine::WebRequestResult::Success || result == engine::WebRequestResult::InProgress) return {};
  const std::string message = request.error().empty() ? "The transfer failed" : request.error();
  switch (result) {
    case engine::WebRequestResult::ProtocolError:
      return "WebException: The remote server returned an error: " + message;
    case engine::WebRequestResult::DataProcessingError:
      return "IOException: " + message;
    default:
      return "WebException: " + message;
  }
}

}  // namespace Vantor::Network
