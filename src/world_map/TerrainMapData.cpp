/*
 * Keeps the attributes of a map tile packed in one 32-bit word and holds two such grids, one for
 * each value of a mode flag. A field read fetches the word through Cell and cuts the bits out; a
 * field write goes through Field, which reads the word, replaces one bit range and stores it back.
 * SetMapMode has to run first, and again after ReleaseData, because until then there is no grid
 * and accessors give their fallback answers. The grids, the mode and the handler list are static
 * and used without a lock.
 */
#include "world_map/TerrainMapData.h"

#include <charconv>
#include <cstdio>

#include "foundation/Logger.h"
#include "world_map/TerrainUtils.h"

std::optional<std::string> TerrainMapData::MapName;
std::optional<std::string> TerrainMapData::MiniMapName;
std::vector<std::function<void(int, int)>> TerrainMapData::OnGridXZUpdate;
std::unique_ptr<TerrainMapData> TerrainMapData::trueData_;
std::unique_ptr<TerrainMapData> TerrainMapData::falseData_;
bool TerrainMapData::mode_ = false;

// The sizes are read once, so a later change of the TerrainUtils sizes does not resize an existing
// grid. rows_ and cols_ must stay declared before cells_, whose length is computed from them.
TerrainMapData::TerrainMapData()
    : rows_(TerrainUtils::MapRowSize > 0 ? TerrainUtils::MapRowSize : 0),
      cols_(TerrainUtils::MapColSize > 0 ? TerrainUtils::MapColSize : 0),
      cells_(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), 0u) {}

// Cells lie row by row along z: with 10 columns, tile (3, 2) is item 2 * 10 + 3 = 23.
uint32_t TerrainMapData::Get(int x, int z) const {
  if (x < 0 || z < 0 || x >= cols_ || z >= rows_) return 0;
  return cells_[static_cast<size_t>(z) * cols_ + x];
}

void TerrainMapData::Set(int x, int z, uint32_t cell) {
  if (x < 0 || z < 0 || x >= cols_ || z >= rows_) return;
  cells_[static_cast<size_t>(z) * cols_ + x] = cell;
}

TerrainMapData* TerrainMapData::Data() { return mode_ ? trueData_.get() : falseData_.get(); }

// The mode not chosen keeps its grid, so switching back finds the old cells. A fresh grid is all
// zero, which decodes as eLow terrain, not as ground, until ClearMap or LoadMapData fills it. A
// reset replaces the mode-false grid, so a pointer taken from Data() before it must not be used
// afterwards.
void TerrainMapData::SetMapMode(bool mode, bool reset) {
  mode_ = mode;
  if (mode) {
    if (!trueData_) trueData_ = std::make_unique<TerrainMapData>();
  } else if (!falseData_ || reset) {
    falseData_ = std::make_unique<TerrainMapData>();
  }
}

void TerrainMapData::ReleaseData() {
  trueData_.reset();
  falseData_.reset();
}

uint32_t TerrainMapData::Cell(int x, int z) {
  const TerrainMapData* data = Data();
  return data ? data->Get(x, z) : 0u;
}

// Only the bits of this field change: setting HollowBit to 1 in cell 0x20 gives 0x24, and the
// terrain type in bits 5 and 6 still reads eGround. A value too wide would reach the next field; a
// block type of 4 would land on the hollow bit.
void TerrainMapData::Field(int x, int z, const TerrainBit& bit, uint32_t value) {
  TerrainMapData* data = Data();
  if (!data) return;
  uint32_t cell = data->Get(x, z);
  bit.Set(cell, value);
  data->Set(x, z, cell);
}

void TerrainMapData::RaiseUpdate(int x, int z) {
  // A copy: a handler may add or remove handlers.
  const auto handlers = OnGridXZUpdate;
  // A handler removed during the round is still called in it. Empty entries are skipped because
  // calling an empty std::function throws.
  for (const auto& h : handlers)
    if (h) h(x, z);
}

int TerrainMapData::GetBlockType(int x, int z) { return GetBlockType(Cell(x, z)); }
void TerrainMapData::SetBlockType(int x, int z, int value) { Field(x, z, BlockTypeBit, static_cast<uint32_t>(value)); }
bool TerrainMapData::IsBlockHollow(int x, int z) { return HollowBit.Get(Cell(x, z)) == 1; }
void TerrainMapData::SetBlockHollow(int x, int z, bool value) { Field(x, z, HollowBit, value ? 1u : 0u); }
int TerrainMapData::GetTheme(int x, int z) { return GetTheme(Cell(x, z)); }
void TerrainMapData::SetTheme(int x, int z, int value) { Field(x, z, ThemeBit, static_cast<uint32_t>(value)); }

// The grid is checked first because the 0 that Cell gives without one would decode as eLow. A tile
// outside an existing grid does read as eLow.
TerrainType TerrainMapData::GetTerrainType(int x, int z) {
  if (!Data()) return TerrainType::eGround;
  return GetTerrainType(Cell(x, z));
}
// The cell is stored before the handlers run, so they read the new type. They are also called when
// the write was dropped.
void TerrainMapData::SetTerrainType(int x, int z, TerrainType value) {
  Field(x, z, TerrainTypeBit, static_cast<uint32_t>(value));
  RaiseUpdate(x, z);
}

// Without a grid the answer is full cover, whereas a tile outside an existing grid gives 0.
uint32_t TerrainMapData::GetAutoData(int x, int z) {
  if (!Data()) return TerrainUtils::AutoMaxData;
  return GetAutoData(Cell(x, z));
}
void TerrainMapData::SetAutoData(int x, int z, uint32_t value) { Field(x, z, AutoDataBit, value); }
int TerrainMapData::GetSlopeDir(int x, int z) { return GetSlopeDir(Cell(x, z)); }
void TerrainMapData::SetSlopeDir(int x, int z, int value) { Field(x, z, SlopeDirBit, static_cast<uint32_t>(value)); }
bool TerrainMapData::GetSlopeHighLow(int x, int z) { return GetSlopeHighLow(Cell(x, z)); }
void TerrainMapData::SetSlopeHighLow(int x, int z, bool value) { Field(x, z, SlopeHighLowBit, value ? 1u : 0u); }
int TerrainMapData::GetLowType(int x, int z) { return GetLowType(Cell(x, z)); }
void TerrainMapData::SetLowType(int x, int z, int value) {
  Field(x, z, LowTypeBit, static_cast<uint32_t>(value));
  RaiseUpdate(x, z);
}
int TerrainMapData::GetHighLowSideType(int x, int z) { return GetHighLowSideType(Cell(x, z)); }
void TerrainMapData::SetHighLowSideType(int x, int z, int value) {
  Field(x, z, HighLowSideTypeBit, static_cast<uint32_t>(value));
}
int TerrainMapData::GetDecorateState(int x, int z) { return GetDecorateState(Cell(x, z)); }
void TerrainMapData::SetDecorateState(int x, int z, int value) {
  Field(x, z, DecorateStateBit, static_cast<uint32_t>(value));
}
int TerrainMapData::GetDecorateType(int x, int z) { return GetDecorateType(Cell(x, z)); }
void TerrainMapData::SetDecorateType(int x, int z, int value) {
  Field(x, z, DecorateTypeBit, static_cast<uint32_t>(value));
}

void TerrainMapData::GetDecorateOffsetXZ(int x, int z, int& ox, int& oz) {
  const uint32_t cell = Cell(x, z);
  ox = static_cast<int>(DecorateOffsetXBit.Get(cell));
  oz = static_cast<int>(DecorateOffsetZBit.Get(cell));
}
// Each offset has four bits, so both must lie in 0 to 15.
void TerrainMapData::SetDecorateOffsetXZ(int x, int z, int ox, int oz) {
  Field(x, z, DecorateOffsetXBit, static_cast<uint32_t>(ox));
  Field(x, z, DecorateOffsetZBit, static_cast<uint32_t>(oz));
}
// Tile (12, 7) with offsets (2, 1) has its root at (10, 6). Offsets are never negative, so the
// root never has a larger coordinate than the tile.
void TerrainMapData::GetDecorateRootXZ(int x, int z, int& rx, int& rz) {
  int ox = 0;
  int oz = 0;
  GetDecorateOffsetXZ(x, z, ox, oz);
  rx = x - ox;
  rz = z - oz;
}
// The id is the two offsets read as one 8-bit number, x offset + 16 * z offset: offsets (2, 1)
// read as 18. SetDecorateID therefore overwrites both offsets.
int TerrainMapData::GetDecorateID(int x, int z) { return GetDecorateID(Cell(x, z)); }
void TerrainMapData::SetDecorateID(int x, int z, int value) { Field(x, z, DecorateIDBit, static_cast<uint32_t>(value)); }
bool TerrainMapData::HasDecorate(int x, int z) { return HasDecorate(Cell(x, z)); }
void TerrainMapData::RemoveDecorate(int x, int z) {
  TerrainMapData* data = Data();
  if (!data) return;
  data->Set(x, z, data->Get(x, z) & DecorateBit.clear);
}

// Cells are written as they are parsed and the grid is not cleared first: a refused item leaves
// the earlier ones in place, and tiles past the end of the list keep their old values. No update
// is raised.
void TerrainMapData::LoadMapData(std::string_view text, int width, int /*ignored*/) {
  TerrainMapData* data = Data();
  if (!data) return;
  if (width < 1) {
    Logger::LogError("TerrainMapData.LoadMapData: width must be positive");
    return;
  }
  size_t i = 0;
  size_t pos = 0;
  // The bound includes text.size() so that whatever follows the last comma is still parsed. A
  // trailing comma therefore yields an empty item, which is refused after the others are stored.
  while (pos <= text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(pos, end - pos);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t' || item.front() == '\r' ||
                             item.front() == '\n'))
      item.remove_prefix(1);
    while (!item.empty() &&
           (item.back() == ' ' || item.back() == '\t' || item.back() == '\r' || item.back() == '\n'))
      item.remove_suffix(1);
    uint32_t value = 0;
    const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value, 16);
    // The end pointer must reach the end of the item, which refuses "1g" and also "0x12", since
    // from_chars takes no prefix. Values above 32 bits fail through ec.
    if (item.empty() || ec != std::errc() || ptr != item.data() + item.size()) {
      Logger::LogError("TerrainMapData.LoadMapData: item " + std::to_string(i) + " is not hexadecimal");
      return;
    }
    // With a width of 3, item 7 goes to (1, 2). The width may differ from the grid's; Set drops
    // what falls outside.
    data->Set(static_cast<int>(i % static_cast<size_t>(width)), static_cast<int>(i / static_cast<size_t>(width)),
              value);
    ++i;
    pos = end + 1;
  }
}

std::string TerrainMapData::GetMapData(int size) {
  std::string out;
  if (!Data() || size < 1) return out;
  // Eight digits, the comma and the terminator need 10 bytes at most.
  char buf[16];
  for (int z = 0; z < size; ++z) {
    for (int x = 0; x < size; ++x) {
      const int n = std::snprintf(buf, sizeof buf, "%x,", Cell(x, z));
      out.append(buf, static_cast<size_t>(n));
    }
  }
  // Removes the last comma, which LoadMapData would refuse as an empty item. The size check above
  // guarantees there is one.
  out.pop_back();
  return out;
}

std::string TerrainMapData::LogicMapDesc() {
  std::string out;
  for (int z = 0; z < TerrainUtils::MapRowSize; ++z) {
    for (int x = 0; x < TerrainUtils::MapColSize; ++x) {
      if (x > 0) out += ',';
      out += std::to_string(GetBlockType(x, z));
    }
    out += '\n';
  }
  return out;
}

void TerrainMapData::ClearMap() {
  TerrainMapData* data = Data();
  if (!data) return;
  for (int x = 0; x < TerrainUtils::MapColSize; ++x) {
    for (int z = 0; z < TerrainUtils::MapRowSize; ++z) {
      data->Set(x, z, 0);
      // Raises an update for each tile, at a moment when its auto data is still 0. The finished
      // cell is 1 << 5 plus 15 << 7, or 0x7a0.
      SetTerrainType(x, z, TerrainType::eGround);
      SetAutoData(x, z, TerrainUtils::AutoMaxData);
    }
  }
}
