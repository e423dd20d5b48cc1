// The player's sources, for its list of everything the client registers (main.cpp stays out).
#include "../../src/app/Player.cpp"
#include "../../src/app/PlayerOptions.cpp"
#include "../../src/app/ShellConsole.cpp"
