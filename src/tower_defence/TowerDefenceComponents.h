#pragma once
// Registers the tower-defence component types by name (and the animator the monster models carry), so
// scenes and templates can name them. Safe to call repeatedly.
void RegisterTowerDefenceComponents();
