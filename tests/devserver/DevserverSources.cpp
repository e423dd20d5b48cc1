// The devserver's servers, built into this test program (the executable itself cannot be linked in).
#include "../../tools/devserver/ContentServer.cpp"
#include "../../tools/devserver/DirectoryServer.cpp"
