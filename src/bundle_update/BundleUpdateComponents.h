#pragma once
// Registers the bundle update's component types with the component type registry, so object templates
// and scenes can name them, and makes this update the one the resource manager runs when it wakes and
// after a restart. Safe to call repeatedly.
class ResManager;

void RegisterBundleUpdateComponents();

// The resource manager's bundle update: clears the scheduler on the main object, takes the update
// component there (adding one), attaches the opening screen of "Openning" and downloads; success
// continues the start-up with the update's image list (ResManager::OnInitiated).
void StartBundleUpdate(ResManager& resManager);
