/*
 * Holds the table of the client's binding sets and walks it to register them. Each row pairs a
 * function that registers a set with the binder for the same classes. `RegisterClientBindings`
 * calls just the registering functions, from first row to last; the folder names and binders are
 * exposed through `ClientBindingSets`.
 */
#include "script_host/ClientBindings.h"

#include "foundation/FoundationBindings.h"
#include "input_guide/InputGuideBindings.h"
#include "march/MarchBindings.h"
#include "net/NetBindings.h"
#include "platform_bridges/BridgesBindings.h"
#include "resources/ResourcesBindings.h"
#include "script_host/ScriptHostBindings.h"
#include "sound/SoundBindings.h"
#include "startup/StartupBindings.h"
#include "tower_defence/TowerDefenceBindings.h"
#include "visuals/EffectsBindings.h"
#include "visuals/VisualsBindings.h"
#include "world_map/WorldMapBindings.h"
#include "world_map/ZonedBindings.h"

namespace {

// A new set needs its header included above and one row here; the row's place decides when it
// registers relative to the others.
constexpr ClientBindingSet kSets[] = {
    {"foundation", &RegisterFoundationBindings, &BindFoundationClasses},
    {"script_host", &RegisterScriptHostBindings, &BindScriptHostClasses},
    {"resources", &RegisterResourcesBindings, &BindResourcesClasses},
    {"net", &RegisterNetBindings, &BindNetClasses},
    {"startup", &RegisterStartupBindings, &BindStartupClasses},
    {"visuals", &RegisterVisualsBindings, &BindVisualsClasses},
    {"visuals (effects)", &RegisterEffectsBindings, &BindEffectsClasses},
    {"world_map (zoned)", &RegisterZonedBindings, &BindZonedClasses},
    {"input_guide", &RegisterInputGuideBindings, &BindInputGuideClasses},
    {"world_map", &RegisterWorldMapBindings, &BindWorldMapClasses},
    {"march", &RegisterMarchBindings, &BindMarchClasses},  // with the march component types
    {"tower_defence", &RegisterTowerDefenceBindings, &BindTowerDefenceClasses},
    {"sound", &RegisterSoundBindings, &BindSoundClasses},
    {"platform_bridges", &RegisterBridgesBindings, &BindBridgesClasses},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and nothing is copied.
std::span<const ClientBindingSet> ClientBindingSets() { return kSets; }

void RegisterClientBindings() {
  for (const ClientBindingSet& set : kSets) set.registerSet();
}
