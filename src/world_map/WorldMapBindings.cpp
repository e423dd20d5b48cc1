/*
 * Describes the island terrain to Lua: each chain names a class, its base and its callable
 * members, and a limit chained after a member applies to that member's arguments.
 * RegisterWorldMapBindings hands over a function pointer, and the chains run when
 * BindWorldMapClasses is called with a registry and passes it on to BindIslandClasses. Argument
 * positions count from 1 and leave out the object itself, so they must move with any change to a
 * parameter list.
 */
#include "world_map/WorldMapBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "foundation/StringBytes.h"
#include "march/PathLine.h"
#include "script_host/LuaBehaviour.h"
#include "visuals/RectsGroup.h"
#include "world_map/AllianceMap.h"
#include "world_map/Road.h"
#include "world_map/TerrainBoundary.h"
#include "world_map/TerrainWater.h"
#include "world_map/Terrian.h"

using Vantor::StringBytes;

void RegisterWorldMapBindings() { engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindWorldMapClasses); }

void BindWorldMapClasses(engine::LuaRegistry& r) { BindIslandClasses(r); }

void BindIslandClasses(engine::LuaRegistry& r) {
  // Each Range bounds one argument of Initiate by itself, while the limits on products of two
  // arguments appear here only in the Cap text. That text is built from the same constants, so the
  // numbers in it follow a changed limit, but its wording does not.
  r.BindClass<Terrian, LuaBehaviour>("Terrian")
      .Method("Initiate", &Terrian::Initiate)
      .Range(1, 0, Terrian::kMaxWindowCells)
      .Range(8, 0, Terrian::kMaxWindowCells)
      .Range(9, 0, Terrian::kMaxWindowCells)
      .Range(10, 1, Terrian::kMaxGridCells)
      .Cap("cellsPerTile × windowCols and × windowRows at most " + std::to_string(Terrian::kMaxWindowCells) +
           ", windowCols × maxScale and windowRows × maxScale at most " + std::to_string(Terrian::kMaxGridCells) +
           ", else refused and logged")
      .Method("SetScale", &Terrian::SetScale)
      .Method("MoveTo", &Terrian::MoveTo)
      .Method("ActiveGrids", &Terrian::ActiveGrids)
      .Method("DeactiveGrids", &Terrian::DeactiveGrids)
      .Method("IsGridValid", &Terrian::IsGridValid)
      .Method("IsValid", &Terrian::IsValid)
      .Method("CalY", [](const Terrian& t, float x, float z) { return t.CalY(x, z); })
      .Method("GetColorIndex", &Terrian::GetColorIndex)
      .Method("IsRectVisible", &Terrian::IsRectVisible)
      .Method("CreateBoundary",
              [](Terrian& t, std::string name, float bandWidth, float jitter, int32_t divisions, float inside) {
                // With name as 1, bandWidth 2 and jitter 3, the Range on argument 4 falls on
                // divisions.
                return t.CreateBoundary(name, bandWidth, jitter, divisions, inside);
              })
      .Range(4, 1, Vantor::BoundaryCoroutine::kMaxDivisions)
      .Method("BuildAlliance", &Terrian::BuildAlliance)
      .Length(1, 16 * AllianceMap::kMaxRects)
      .Property("Scale", [](const Terrian& t) { return t.Scale; }, [](Terrian& t, float v) { t.Scale = v; })
      .Property("LeftGrid", &Terrian::LeftGrid)
      .Property("TopGrid", &Terrian::TopGrid);

  // Color is written straight to the field, while Visible goes through SetVisible.
  r.BindClass<TerrainBoundary, engine::Behaviour>("TerrainBoundary")
      .Method("ChangeLine",
              [](TerrainBoundary& b, float inside, float uGap, std::string texture) {
                b.ChangeLine(inside, uGap, texture);
              })
      .Method("InitiateByBytes",
              [](TerrainBoundary& b, std::vector<StringBytes> outlines) { b.InitiateByBytes(std::move(outlines)); })
      .Property("Color", [](const TerrainBoundary& b) { return b.Color; },
                [](TerrainBoundary& b, engine::Color c) { b.Color = c; })
      .Property("Visible", &TerrainBoundary::Visible, &TerrainBoundary::SetVisible);

  r.BindClass<TerrainWater, engine::Behaviour>("TerrainWater")
      .Property("BrightRate", [](const TerrainWater& w) { return w.BrightRate; },
                [](TerrainWater& w, float v) { w.BrightRate = v; });

  r.BindClass<Road, PathLine>("Road").Constructor(
      [](RectsGroup* group, float width, float uvRatio, float uvHeight, Terrian* terrain, float lift) {
        // The result is held by a shared_ptr, but group and terrain are passed as plain pointers.
        // Group is argument 1, so the Range on 2 bounds the width.
        return std::make_shared<Road>(group, width, uvRatio, uvHeight, terrain, lift);
      })
      .Range(2, PathLine::kMinWidth, PathLine::kMaxWidth);
}
