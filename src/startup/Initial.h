#pragma once
// The first scene's only component: reads the manifest that ships in the application package, starts the
// bundle loader over the local manifest and loads the scene "Login" from the bundles.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"

class Initial : public engine::Behaviour {
 public:
  // Marker file whose presence makes the local manifest "manifest_" be rebuilt.
  static constexpr const char* kRebuildMarker = "/zep14";
  static constexpr const char* kLocalManifest = "/manifest_";

  Initial() = default;
  ~Initial() override = default;

  std::string sceneName = "Login";

  // Registers the type as "Initial" with the component type registry; safe to call repeatedly.
  static void Register();

  // Deletes the local manifest when the marker asks for it, then runs LoadInpackManifest.
  void Start() override;
  // The in-package manifest to the resource manager, the bundle loader over the local manifest, then
  // LoadLoginScene. A start that cannot go on (an unreadable manifest, default bundles lost to a
  // dependency cycle in it) is logged and stops here behind the dialog of ShowStartFailure.
  engine::Routine LoadInpackManifest();
  // The manifest failure dialog ("ManifestFail", button "ok" that quits).
  static void ShowStartFailure();
  // Loads the scene when a bundle of that name can be loaded; an error is tried once more.
  void LoadLoginScene();

  // Field: "sceneName".
  void ReadSavedFields(const engine::SavedFields& fields) override;
};
