/*
 * Hooks navigation into two registries: a loader that turns "navmesh" bytes into a mesh asset, and
 * the two component types by name. The loader passes a parse error on as a failed load and names
 * the mesh only after parsing has succeeded.
 */
#include "engine/nav/NavTypes.h"

#include <string>

#include "engine/assets/AssetTypes.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {

void RegisterNavTypes() {
  static bool done = false;
  if (done) return;
  // Set before the registering calls, so a call made from within them returns at once.
  done = true;
  AssetTypes::Register("navmesh", NavMeshData::StaticClass(),
                       [](std::span<const uint8_t> bytes, const AssetLoadContext& context) {
                         std::string error;
                         auto data = NavMeshData::Parse(bytes, error);
                         if (data == nullptr) return AssetLoadResult::Fail(error);
                         data->SetName(std::string(context.assetName));
                         return AssetLoadResult{data, {}};
                       });
  ComponentRegistry::Register<NavMeshSurface>("NavMeshSurface");
  ComponentRegistry::Register<NavMeshAgent>("NavMeshAgent");
}

}  // namespace engine
