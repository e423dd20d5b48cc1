// The devserver's content network, built into this test program (the executable itself cannot be linked in).
#include "../../tools/devserver/ContentServer.cpp"
