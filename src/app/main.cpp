// vantor-client: plays an application package. Boots the package's first scene, runs the frame loop on the wall
// clock, prints the engine log and the shell's dialogs and toasts, and exits 0 when the game quits, 3 when
// --max-seconds runs out, 1 on a fatal error (one line saying why) and 2 on a bad command line.
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "app/Player.h"
#include "app/PlayerOptions.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  std::optional<PlayerOptions> options = PlayerOptions::Parse(argc, argv, exitCode);
  if (!options) return exitCode;
  // Dialogs are answered from the terminal when there is one; otherwise their first button is taken.
  const bool interactive = ::isatty(STDIN_FILENO) != 0;
  Player player(*options, stdout, STDIN_FILENO, interactive);
  return player.Run();
}
