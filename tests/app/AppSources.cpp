// The player's sources, built into this test program (the executable itself cannot be linked in); main.cpp
// stays out.
#include "../../src/app/Player.cpp"
#include "../../src/app/PlayerOptions.cpp"
#include "../../src/app/ShellConsole.cpp"
#include "../../src/app/ProgressLine.cpp"
