#pragma once
// The one rule for names and hashes from manifests, the server directory or the content network
// before they become part of a local path or a URL.
#include <string>
#include <string_view>

namespace Vantor {

// True when `name` matches [A-Za-z0-9_.@-]+, does not start with ".", and is not one of the
// client's own files in the local resource folder ("manifest_", "temp", "dvid.bin", ...,
// compared without regard to ASCII case) nor ends like one of the update's temporary files.
bool IsSafeResourceName(std::string_view name);

// The name made fit for a log line: control and non-ASCII bytes escaped, long names cut.
std::string PrintableName(std::string_view name);

}  // namespace Vantor
