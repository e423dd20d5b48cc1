// vantor-client: plays an application package. Boots the package's first scene, runs the frame loop on the wall
// clock, prints the engine log, the shell's dialogs and toasts and the opening screen's progress, and exits with
// the status PlayerOptions::kExitCodes lists (0 only when the game's scripts quit on their own).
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
