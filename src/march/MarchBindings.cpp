/*
 * Opens the march classes to scripts in two steps. Component types are registered by name at once,
 * so that object templates can refer to them, while the script classes are described in a function
 * that the binding layer runs with its registry. Lambdas adapt the script arguments where a plain
 * method pointer is not enough, and argument limits sit beside the functions they guard.
 */
#include "march/MarchBindings.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/pathfinding/Seeker.h"
#include "foundation/StringBytes.h"
#include "march/LineManager.h"
#include "march/MapPathUtil.h"
#include "march/MarchSimulator/PathDrawer.h"
#include "march/PathLine.h"
#include "march/SoldierGrid.h"
#include "march/SoldierPath.h"
#include "march/UpdateManager.h"
#include "script_host/LuaBehaviour.h"
#include "visuals/RectsGroup.h"

using MarchSimulator::PathDrawer;

void RegisterMarchComponents() {
  // Templates refer to a component by this string, so changing it cuts off the templates that use
  // it, while the C++ class name can change without touching them.
  engine::ComponentRegistry::Register<PathDrawer>("MarchSimulator.PathDrawer");
  engine::ComponentRegistry::Register<MarchSimulator::UpdateManager>("MarchSimulator.UpdateManager");
  engine::ComponentRegistry::Register<SoldierPath>("SoldierPath");
  engine::ComponentRegistry::Register<engine::Seeker>("Seeker");
  InstallTileGridSearch();
}

void RegisterMarchBindings() {
  RegisterMarchComponents();
  // Hands over the function itself instead of calling it, because it needs a LuaRegistry and there
  // is none here.
  engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindMarchClasses);
}

void BindMarchClasses(engine::LuaRegistry& r) {
  r.BindStatic("MapPathUtil")
      .Function("Draw", [](std::vector<int> cells, std::vector<int> extras, bool isSelfArmy, bool isSpy) {
        // Too few cells answer nil; missing extras are the script's mistake.
        if (cells.size() >= 4 && extras.size() < 2)
          throw std::invalid_argument("MapPathUtil.Draw needs at least two extras");
        // Draw sees both vectors as spans and they end with this call, so code behind it must copy
        // the cells it keeps. Two cell integers with no extras get here and answer nil; four with
        // one extra have already thrown.
        return MapPathUtil::Draw(cells, extras, isSelfArmy, isSpy);
      });

  // Active need not read back what was written: its getter also requires the drawer to be visible,
  // so after setting true on an off-screen route a script reads false.
  r.BindClass<PathDrawer, engine::Behaviour>("MarchSimulator.PathDrawer")
      .Property("Active", &PathDrawer::Active, &PathDrawer::SetActive)
      .Property("Color", &PathDrawer::Color, &PathDrawer::SetColor)
      .Property("Speed", &PathDrawer::Speed, &PathDrawer::SetSpeed)
      .Property("IsVisible", &PathDrawer::IsVisible)
      .Method("SetDLineStart", &PathDrawer::SetDLineStart)
      .Method("DestroySelf", &PathDrawer::DestroySelf);

  r.BindStatic("LineManager").Function("GetRectsGroup", [](std::string_view material) {
    return LineManager::Instance().GetRectsGroup(material);
  });

  // The Create overloads differ in their first argument, a material name or a RectsGroup. Each
  // carries its own Range, so a change to the width limits has to be made at both.
  r.BindClass<PathLine>("PathLine")
      .Static("Create", [](std::string material, float width, float uvRatio,
                           float uvHeight) { return PathLine::Create(material, width, uvRatio, uvHeight); })
      .Range(2, PathLine::kMinWidth, PathLine::kMaxWidth)
      .Static("Create", [](RectsGroup* group, float width, float uvRatio,
                           float uvHeight) { return PathLine::Create(group, width, uvRatio, uvHeight); })
      .Range(2, PathLine::kMinWidth, PathLine::kMaxWidth)
      // Materials cross as engine objects; the batch keeps this one alive.
      .Static("GetMaterial",
              [](std::string material) -> engine::Material* { return PathLine::GetMaterial(material).get(); })
      .Method("Initiate", &PathLine::Initiate)
      .Method("InitiateByBytes", &PathLine::InitiateByBytes)
      .Length(1, 12 * PathLine::kMaxPoints)
      .Method("InitiatePrepare", &PathLine::InitiatePrepare)
      .Method("InitiateAdd", &PathLine::InitiateAdd)
      .Method("InitiatePush", &PathLine::InitiatePush)
      .Property("active", &PathLine::active, &PathLine::SetActive)
      .Property("Color", &PathLine::Color, &PathLine::SetColor)
      .Property("Speed", &PathLine::Speed, &PathLine::SetSpeed)
      .Property("Group", &PathLine::Group);

  // Each property gives one member for both reading and writing, unlike the getter and setter
  // pairs above.
  r.BindClass<SoldierPath, LuaBehaviour>("SoldierPath")
      .Method("SearchPath", &SoldierPath::SearchPath)
      .Property("canMove", &SoldierPath::canMove, &SoldierPath::canMove)
      .Property("canSearch", &SoldierPath::canSearch, &SoldierPath::canSearch)
      .Property("closestOnPathCheck", &SoldierPath::closestOnPathCheck, &SoldierPath::closestOnPathCheck)
      .Property("endReachedDistance", &SoldierPath::endReachedDistance, &SoldierPath::endReachedDistance)
      .Property("forwardLook", &SoldierPath::forwardLook, &SoldierPath::forwardLook)
      .Property("pickNextWaypointDist", &SoldierPath::pickNextWaypointDist, &SoldierPath::pickNextWaypointDist)
      .Property("slowdownDistance", &SoldierPath::slowdownDistance, &SoldierPath::slowdownDistance)
      .Property("speed", &SoldierPath::speed, &SoldierPath::speed)
      .Property("target", &SoldierPath::target, &SoldierPath::target)
      .Property("turningSpeed", &SoldierPath::turningSpeed, &SoldierPath::turningSpeed);
}
