// The devserver's game server, built into this test program as it stands.
#include "../../tools/devserver/GameServer.cpp"
