// The player's sources, for its list of everything the client registers: the app tests' own list, so the
// two cannot drift apart.
#include "../app/AppSources.cpp"
