#pragma once
// The one rule for names and hashes from manifests, the server directory or the content network
// before they become part of a local path or a URL.
#include <cstddef>
#include <string>
#include <string_view>

namespace Vantor {

// Longest name taken. A bundle's temporary files add at most about 40 bytes to its name (the
// download's hidden part file: "." + name + "_raw.part.PID.SERIAL"), so every one of them stays
// well inside the 255-byte file-name limit of the file systems the cache lives on.
inline constexpr size_t kMaxResourceNameLength = 128;

// True when `name` matches [A-Za-z0-9_.@-]+, is at most kMaxResourceNameLength bytes long, does not
// start with ".", and is not one of the client's own files in the local resource folder ("manifest_",
// "temp", "dvid.bin", ..., compared without regard to ASCII case) nor ends like one of the update's
// temporary files.
bool IsSafeResourceName(std::string_view name);

// The name made fit for a log line: control and non-ASCII bytes escaped, long names cut.
std::string PrintableName(std::string_view name);

}  // namespace Vantor
