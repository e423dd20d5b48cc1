#pragma once
// Installs the resource manager's network starter: the persistent object "Network" gets its
// NetworkProcessor, pointed at the game server of the directory answer. The app calls it once at start-up.
void InstallNetworkStarter();
