/*
 * Binds the tile-map helpers, the quad tree and the zoned terrain component for Lua, with
 * BindZonedClasses running the three binders on one registry. Calls that write their results
 * through references need two steps: a C++ lambda under a name starting with two underscores packs
 * the values into an array, and a short Lua function under the public name unpacks them. The map
 * sizes and Perlin offsets set through TerrainUtils are static, so every caller in the program
 * shares them. Limits count arguments from 1, without the object.
 */
#include "world_map/ZonedBindings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaWholeNumber.h"
#include "engine/render/Mesh.h"
#include "engine/ui/UIGrid.h"
#include "script_host/LuaBehaviour.h"
#include "visuals/EffectsBindings.h"
#include "world_map/MyTerrian.h"
#include "world_map/QTree.h"
#include "world_map/TerrainUtils.h"

namespace {

void BindTerrainUtils(engine::LuaRegistry& r) {
  using T = TerrainUtils;
  // A property with one lambda is read-only to scripts, and one with two can also be assigned. The
  // lambdas read the static at each access, so a value changed later from C++ is seen. The two
  // fixed arrays are copied into vectors, so a script that edits the table it gets leaves the C++
  // data as it was. After a property, Range(1, ...) bounds the value being assigned, as for
  // MapRowSize and MapColSize.
  r.BindStatic("TerrainUtils")
      .Property("AutoMaxData", [] { return T::AutoMaxData; })
      .Property("AutoDataArray",
                [] { return std::vector<uint32_t>(std::begin(T::AutoDataArray), std::end(T::AutoDataArray)); })
      .Property("DefaultUVs",
                [] { return std::vector<engine::Vector2>(std::begin(T::DefaultUVs), std::end(T::DefaultUVs)); })
      .Property("ColorNoiseScale", [] { return T::ColorNoiseScale; })
      .Property("NoiseScale2", [] { return T::NoiseScale2; })
      .Property("UvScale", [] { return T::UvScale; })
      .Property("Fading", [] { return T::Fading; })
      .Property("ControlScale", [] { return T::ControlScale; })
      .Property(
          "MapRowSize", [] { return T::MapRowSize; }, [](int32_t v) { T::MapRowSize = v; })
      .Range(1, 0, T::kMaxMapSize)
      .Property(
          "MapColSize", [] { return T::MapColSize; }, [](int32_t v) { T::MapColSize = v; })
      .Range(1, 0, T::kMaxMapSize)
      .Property(
          "ScreenGridCount", [] { return T::ScreenGridCount; }, [](int32_t v) { T::ScreenGridCount = v; })
      .Property(
          "RecycleCapacityFactor", [] { return T::RecycleCapacityFactor; },
          [](float v) { T::RecycleCapacityFactor = v; })
      .Property(
          "RecycleFrequency", [] { return T::RecycleFrequency; }, [](int32_t v) { T::RecycleFrequency = v; })
      .Property("HighLowOffset", [] { return T::HighLowOffset; })
      .Property(
          "PerlinOffsetX", [] { return T::PerlinOffsetX; }, [](float v) { T::PerlinOffsetX = v; })
      .Property(
          "PerlinOffsetZ", [] { return T::PerlinOffsetZ; }, [](float v) { T::PerlinOffsetZ = v; })
      .Property("HightSlopeHeight", [] { return T::HightSlopeHeight; })
      .Property("LowSlopeHeight", [] { return T::LowSlopeHeight; })
      .Function("CalY", [](float x, float z) { return T::CalY(x, z); })
      .Function("IsGridInAllRange", [](float x, float z, int32_t border) { return T::IsGridInAllRange(x, z, border); })
      .Function("GridToWorldPosition", [](float x, float z, float y) { return T::GridToWorldPosition(x, z, y); })
      .Function("GridXZToIndex", [](int32_t x, int32_t z) { return T::GridXZToIndex(x, z); })
      // The out parameters (u, v) come back as two results through the Lua wrapper below.
      .Function("__GetUVOffset",
                [](float x, float z) {
                  // Both start at 0 so that the returned pair is defined even if the call leaves
                  // one of them unwritten.
                  int32_t u = 0, v = 0;
                  T::GetUVOffset(x, z, u, v);
                  // The order matters, because the Lua wrapper returns t[1] and then t[2]: with u
                  // = 3 and v = 1 the array is {3, 1} and the script receives 3, 1. The wrapper
                  // finds this lambda by its name in a string, so renaming one means editing the
                  // other.
                  return std::vector<int32_t>{u, v};
                })
      .Lua(engine::LuaPlace::Function, "GetUVOffset", "(number, number) -> integer, integer",
           "function(x, z) local t = cls.__GetUVOffset(x, z) return t[1], t[2] end")
      .Function("GetSlopeRotation", [](int32_t dir) { return T::GetSlopeRotation(dir); })
      .Function("GetSlopeHighAutoData", [](int32_t dir) { return T::GetSlopeHighAutoData(dir); })
      .Function("GetSlopeIndexByDir",
                [](int32_t dir) {
                  // The pointer carries no length, so the count of four is fixed here: whatever
                  // GetSlopeIndexByDir returns must point to at least four readable values.
                  const uint32_t* a = T::GetSlopeIndexByDir(dir);
                  // Copies elements 0 to 3, so the script gets a table of its own and not a view
                  // of the C++ array.
                  return std::vector<uint32_t>(a, a + 4);
                })
      .Function("GetGroundPerlinData", [](float x, float z) { return T::GetGroundPerlinData(x, z); })
      .Function("GetGroundAlpha", [](float x, float z) { return T::GetGroundAlpha(x, z); })
      .Function("GetGroundIndex", [](float x, float z) { return T::GetGroundIndex(x, z); })
      .Function("GetGroundColor", [](float x, float z) { return T::GetGroundColor(x, z); })
      // The ref flags go in and come back as two results (inBand, lowSide).
      .Function("__ValidGroundIndex",
                [](float alpha, bool inBand, bool lowSide) {
                  // The lambda's own copies of the two flags serve as the reference arguments:
                  // they go in with the script's values, may be changed by the call, and are then
                  // read back. The script's variables stay as they were, so a caller must assign
                  // the two results to see a change.
                  T::ValidGroundIndex(alpha, inBand, lowSide);
                  return std::vector<bool>{inBand, lowSide};
                })
      .Function("__ValidGroundIndex",
                [](float x, float z, bool inBand, bool lowSide) {
                  // This overload shares its name with the one above and differs by argument
                  // count: three values (alpha and two flags) pick that one, four (x, z and two
                  // flags) pick this one. The wrapper forwards its arguments unchanged through
                  // "...", so one Lua function serves both. Both must return inBand first, as the
                  // wrapper relies on that order.
                  T::ValidGroundIndex(x, z, inBand, lowSide);
                  return std::vector<bool>{inBand, lowSide};
                })
      .Lua(engine::LuaPlace::Function, "ValidGroundIndex",
           "(number, boolean, boolean) -> boolean, boolean | (number, number, boolean, boolean) -> boolean, boolean",
           "function(...) local t = cls.__ValidGroundIndex(...) return t[1], t[2] end")
      .Function("AddToParent",
                [](engine::GameObject* child, engine::GameObject* parent) { T::AddToParent(child, parent); })
      .Function("RandomBool", [](double p) { return T::RandomBool(p); })
      .Function("RandomBool", [] { return T::RandomBool(); })
      // Whole numbers take the integer forms (an integer back), other numbers the float ones.
      .Function("Random", [](engine::LuaWholeNumber max) { return T::Random(max.value); })
      .Function("Random", [](float max) { return T::Random(max); })
      .Function("Random",
                [](engine::LuaWholeNumber min, engine::LuaWholeNumber max) { return T::Random(min.value, max.value); })
      .Function("Random", [](float min, float max) { return T::Random(min, max); })
      .Function("CreateSquareMesh",
                [](engine::LuaState& state, float size) { return KeepScriptMesh(state, T::CreateSquareMesh(size)); })
      // The toolkit's grid reaches the scripts as a component; any other component is none here.
      .Function("RemoveGridChildren",
                [](engine::Component* grid) { T::RemoveGridChildren(dynamic_cast<engine::UIGrid*>(grid)); });
}

void BindQTree(engine::LuaRegistry& r) {
  r.BindClass<QTree>("QTree")
      .Constructor([](int32_t left, int32_t top, int32_t width, int32_t height, int32_t minWidth) {
        // The depth is tested before anything is allocated, because the tree is built whole and a
        // full quad tree has four times as many nodes on each further level: 4 on the first below
        // the root, 1024 on the fifth. The depth comes from width and minWidth alone, so height
        // plays no part in this test. A depth equal to kMaxDepth still passes. The 5 is the place
        // of minWidth in the constructor's arguments.
        if (QTree::DepthFor(width, minWidth) > QTree::kMaxDepth) engine::LuaRefuse(5, "minWidth too small for the width");
        return std::make_shared<QTree>(left, top, width, height, minWidth);
      })
      .Cap("the tree is built whole, to at most " + std::to_string(QTree::kMaxDepth) + " levels below the root")
      .Method("AddRect", &QTree::AddRect)
      .Method("AddSegment", &QTree::AddSegment)
      .Method("Remove", &QTree::Remove)
      .Method("GetInterects", &QTree::GetInterects)
      .Method("RemoveInArea", &QTree::RemoveInArea)
      .Method("Clear", &QTree::Clear);
}

void BindMyTerrian(engine::LuaRegistry& r) {
  // The positions belong to this class's Initiate and differ from those bound for Terrian, where
  // the window and grid limits sit on arguments 8, 9 and 10 instead of 7, 8 and 9, so the two
  // lists can't be copied across. Length bounds how many zones argument 4 may hold, while Range
  // bounds a number. LeftGrid and TopGrid have no setter, so scripts can only read them.
  r.BindClass<MyTerrian, LuaBehaviour>("MyTerrian")
      .Method("Initiate", &MyTerrian::Initiate)
      .Range(1, 0, MyTerrian::kMaxWindowCells)
      .Length(4, MyTerrian::kMaxZones)
      .Range(7, 0, MyTerrian::kMaxWindowCells)
      .Range(8, 0, MyTerrian::kMaxWindowCells)
      .Range(9, 1, MyTerrian::kMaxGridCells)
      .Range(12, 0, MyTerrian::kMaxGridSize)
      .Cap("cellsPerTile × windowCols and × windowRows at most " + std::to_string(MyTerrian::kMaxWindowCells) +
           ", windowCols × maxScale and windowRows × maxScale at most " + std::to_string(MyTerrian::kMaxGridCells) +
           ", zones at most " + std::to_string(MyTerrian::kMaxZones) + ", else refused and logged")
      .Method("SetScale", &MyTerrian::SetScale)
      .Method("MoveTo", &MyTerrian::MoveTo)
      .Method("ActiveGrids", &MyTerrian::ActiveGrids)
      .Method("DeactiveGrids", &MyTerrian::DeactiveGrids)
      .Method("RefreshGrids", &MyTerrian::RefreshGrids)
      .Method("CalY", &MyTerrian::CalY)
      .Method("GetColorIndex", &MyTerrian::GetColorIndex)
      .Method("GetGridColor", &MyTerrian::GetGridColor)
      .Method("IsRectVisible", &MyTerrian::IsRectVisible)
      .Property("Scale", &MyTerrian::Scale, &MyTerrian::Scale)
      .Property("LeftGrid", &MyTerrian::LeftGrid)
      .Property("TopGrid", &MyTerrian::TopGrid);
}

}  // namespace

void RegisterZonedBindings() { engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindZonedClasses); }

void BindZonedClasses(engine::LuaRegistry& r) {
  // A new binder in this file has to be called from here as well, since this is the one function
  // that RegisterZonedBindings hands to the binding layer.
  BindTerrainUtils(r);
  BindQTree(r);
  BindMyTerrian(r);
}
