// The devserver's server directory, built into this test program (the executable itself cannot be linked in).
#include "../../tools/devserver/DirectoryServer.cpp"
