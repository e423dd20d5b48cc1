#pragma once
// The failure text of a finished web request, as the transfer wait objects report it.
#include <string>

namespace engine {
class WebRequest;
}

namespace Vantor::Network {

// "<kind>: <message>", never empty; a request that did not fail gives an empty text. The URL is not
// part of it, so secrets in the query never reach a caller's log through it.
std::string TransferErrorText(const engine::WebRequest& request);

}  // namespace Vantor::Network
