#pragma once
// The tile attribute grid of the world map: one packed 32-bit cell per tile (block type, terrain type,
// auto-tile corners, slope, low type, decoration), read by the march routes through TerrainUtils.CalY.
// Two grids exist class-wide, one per map mode; the current mode's grid is Data().
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One bit field of a cell.
struct TerrainBit {
  int shift = 0;
  uint32_t mask = 0;
  uint32_t clear = ~0u;

  constexpr TerrainBit() = default;
  constexpr TerrainBit(int fieldShift, int width)
      : shift(fieldShift), mask(((1u << width) - 1u) << fieldShift), clear(~(((1u << width) - 1u) << fieldShift)) {}

  constexpr uint32_t Get(uint32_t cell) const { return (cell & mask) >> shift; }
  // The value is not masked: callers pass values that fit.
  constexpr void Set(uint32_t& cell, uint32_t value) const { cell = (cell & clear) | (value << shift); }

  friend constexpr TerrainBit operator|(const TerrainBit& a, const TerrainBit& b) {
    TerrainBit r;
    r.mask = a.mask | b.mask;
    r.clear = ~r.mask;
    r.shift = a.shift < b.shift ? a.shift : b.shift;
    return r;
  }
};

enum class TerrainType : int32_t { eLow = 0, eGround = 1, eHigh = 2, eSlope = 3 };

class TerrainMapData {
 public:
  // Cell layout.
  static constexpr TerrainBit BlockTypeBit{0, 2};
  static constexpr TerrainBit HollowBit{2, 1};
  static constexpr TerrainBit ThemeBit{3, 2};
  static constexpr TerrainBit TerrainTypeBit{5, 2};
  static constexpr TerrainBit AutoDataBit{7, 4};
  static constexpr TerrainBit SlopeDirBit{11, 2};
  static constexpr TerrainBit SlopeHighLowBit{13, 1};
  static constexpr TerrainBit LowTypeBit{14, 2};
  static constexpr TerrainBit HighLowSideTypeBit{16, 4};
  static constexpr TerrainBit DecorateStateBit{20, 1};
  static constexpr TerrainBit DecorateTypeBit{21, 2};
  static constexpr TerrainBit DecorateOffsetXBit{23, 4};
  static constexpr TerrainBit DecorateOffsetZBit{27, 4};
  static constexpr TerrainBit DecorateIDBit = DecorateOffsetXBit | DecorateOffsetZBit;
  static constexpr TerrainBit DecorateBit = DecorateStateBit | DecorateTypeBit | DecorateIDBit;

  // A zeroed grid of TerrainUtils.MapRowSize rows by TerrainUtils.MapColSize columns (sizes read now).
  TerrainMapData();

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // The raw cell (x, z). Outside the grid a read gives 0 and a write is dropped.
  uint32_t Get(int x, int z) const;
  void Set(int x, int z, uint32_t cell);

  // The current mode's grid, or null.
  static TerrainMapData* Data();
  // Mode true: its grid is made when absent. Mode false: a new grid when absent or when reset.
  static void SetMapMode(bool mode, bool reset);
  static bool MapMode() { return mode_; }
  // Drops both grids; the mode stays.
  static void ReleaseData();

  static std::optional<std::string> MapName;
  static std::optional<std::string> MiniMapName;
  // Raised with (x, z) after SetLowType and SetTerrainType. Main thread.
  static std::vector<std::function<void(int, int)>> OnGridXZUpdate;

  // Field accessors on the cell (x, z) of Data(); without a grid getters answer 0 and setters do nothing
  // (the terrain type answers eGround and the auto data 15: flat, fully covered ground).
  static int GetBlockType(int x, int z);
  static int GetBlockType(uint32_t cell) { return static_cast<int>(BlockTypeBit.Get(cell)); }
  static void SetBlockType(int x, int z, int value);
  static bool IsBlockHollow(int x, int z);
  static void SetBlockHollow(int x, int z, bool value);
  static int GetTheme(int x, int z);
  static int GetTheme(uint32_t cell) { return static_cast<int>(ThemeBit.Get(cell)); }
  static void SetTheme(int x, int z, int value);
  static TerrainType GetTerrainType(int x, int z);
  static TerrainType GetTerrainType(uint32_t cell) { return static_cast<TerrainType>(TerrainTypeBit.Get(cell)); }
  static void SetTerrainType(int x, int z, TerrainType value);
  static uint32_t GetAutoData(int x, int z);
  static uint32_t GetAutoData(uint32_t cell) { return AutoDataBit.Get(cell); }
  static void SetAutoData(int x, int z, uint32_t value);
  static int GetSlopeDir(int x, int z);
  static int GetSlopeDir(uint32_t cell) { return static_cast<int>(SlopeDirBit.Get(cell)); }
  static void SetSlopeDir(int x, int z, int value);
  static bool GetSlopeHighLow(int x, int z);
  static bool GetSlopeHighLow(uint32_t cell) { return SlopeHighLowBit.Get(cell) == 1; }
  static void SetSlopeHighLow(int x, int z, bool value);
  static int GetLowType(int x, int z);
  static int GetLowType(uint32_t cell) { return static_cast<int>(LowTypeBit.Get(cell)); }
  static void SetLowType(int x, int z, int value);
  static int GetHighLowSideType(int x, int z);
  static int GetHighLowSideType(uint32_t cell) { return static_cast<int>(HighLowSideTypeBit.Get(cell)); }
  static void SetHighLowSideType(int x, int z, int value);
  static int GetDecorateState(int x, int z);
  static int GetDecorateState(uint32_t cell) { return static_cast<int>(DecorateStateBit.Get(cell)); }
  static void SetDecorateState(int x, int z, int value);
  static int GetDecorateType(int x, int z);
  static int GetDecorateType(uint32_t cell) { return static_cast<int>(DecorateTypeBit.Get(cell)); }
  static void SetDecorateType(int x, int z, int value);
  static void GetDecorateOffsetXZ(int x, int z, int& ox, int& oz);
  static void SetDecorateOffsetXZ(int x, int z, int ox, int oz);
  // The tile holding the decoration's root: (x − offset x, z − offset z).
  static void GetDecorateRootXZ(int x, int z, int& rx, int& rz);
  static int GetDecorateID(int x, int z);
  static int GetDecorateID(uint32_t cell) { return static_cast<int>(DecorateIDBit.Get(cell)); }
  static void SetDecorateID(int x, int z, int value);
  static bool HasDecorate(int x, int z);
  static bool HasDecorate(uint32_t cell) { return GetDecorateID(cell) != 0; }
  // Clears the decoration state, type and id (bits 20 to 30).
  static void RemoveDecorate(int x, int z);

  // Comma-separated hexadecimal cells, the i-th to (i mod width, i div width). The third value is ignored.
  // Items that are not hexadecimal, and a width below 1, are refused with a log line.
  static void LoadMapData(std::string_view text, int width, int ignored);
  // Cells of the size × size corner in lower-case hexadecimal, comma-separated.
  static std::string GetMapData(int size);
  // Block types, row by row (z), "," between columns and "\n" after every row.
  static std::string LogicMapDesc();
  // Every cell zeroed, then ground with all four auto-tile corners.
  static void ClearMap();

 private:
  static uint32_t Cell(int x, int z);
  static void Field(int x, int z, const TerrainBit& bit, uint32_t value);
  static void RaiseUpdate(int x, int z);

  int rows_ = 0;
  int cols_ = 0;
  std::vector<uint32_t> cells_;

  static std::unique_ptr<TerrainMapData> trueData_;
  static std::unique_ptr<TerrainMapData> falseData_;
  static bool mode_;
};
