#pragma once
// Constants of the world map's tile grid (sizes, noise scales, slope heights) and helpers the march routes
// and the scripts use: the tile-map height CalY, grid and UV conversions, slope tables, ground colour noise,
// small scene helpers and the tile map's own random generator (main thread).
#include <cstdint>
#include <cstddef>
#include <memory>
#include <utility>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
class Mesh;
class UIGrid;
}  // namespace engine

class TerrainUtils {
 public:
  static constexpr uint32_t AutoMaxData = 15;
  static constexpr uint32_t AutoDataArray[4] = {1, 2, 8, 4};
  static constexpr engine::Vector2 DefaultUVs[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  static constexpr float ColorNoiseScale = 0.025f;
  static constexpr float NoiseScale2 = 0.25f;
  static constexpr float UvScale = 0.2f;
  static constexpr float Fading = 0.275f;
  static constexpr int32_t ControlScale = 5;
  static constexpr float HighLowOffset = 0.62f;
  static constexpr float HightSlopeHeight = HighLowOffset;
  static constexpr float LowSlopeHeight = 0.2175f;

  // Settable by the scripts. The map data holds MapRowSize x MapColSize cells of 4 bytes (64 MiB at the cap).
  static constexpr int32_t kMaxMapSize = 4096;
  static inline int32_t MapRowSize = 1200;
  static inline int32_t MapColSize = 1200;
  static inline int32_t ScreenGridCount = 60;
  static inline float RecycleCapacityFactor = 1.0f;
  static inline int32_t RecycleFrequency = 2;
  static inline float PerlinOffsetX = 0.0f;
  static inline float PerlinOffsetZ = 0.0f;

  // Height of the tile map at a world point: 0 outside the map or without a tile grid.
  static float CalY(float x, float z);
  static bool IsGridInAllRange(float x, float z, int32_t border);
  static engine::Vector3 GridToWorldPosition(float x, float z, float y) { return {x + 0.5f, y, z + 0.5f}; }
  // In 32-bit wrap-around, as the index is.
  static int32_t GridXZToIndex(int32_t x, int32_t z) {
    return engine::detail::WrappingAdd(x, engine::detail::WrappingMul(z, MapColSize));
  }
  static void GetUVOffset(float x, float z, int32_t& u, int32_t& v);
  static int32_t GetSlopeRotation(int32_t dir) { return engine::detail::WrappingMul(dir, -90); }
  // Directions outside 0 to 3 answer 0.
  static uint32_t GetSlopeHighAutoData(int32_t dir);
  // The shared four-entry array, filled with (i + dir) mod 4.
  static const uint32_t* GetSlopeIndexByDir(int32_t dir);
  static std::shared_ptr<engine::Mesh> CreateSquareMesh(float size);

  static float GetGroundPerlinData(float x, float z);
  static float GetGroundAlpha(float x, float z);
  static int32_t GetGroundIndex(float x, float z) { return GetGroundAlpha(x, z) < 0 ? 1 : 0; }
  static engine::Color GetGroundColor(float x, float z);
  // Flags are only set, never cleared.
  static void ValidGroundIndex(float alpha, bool& inBand, bool& lowSide);
  static void ValidGroundIndex(float x, float z, bool& inBand, bool& lowSide) {
    ValidGroundIndex(GetGroundAlpha(x, z), inBand, lowSide);
  }

  static void AddToParent(engine::GameObject* child, engine::GameObject* parent);
  static void RemoveGridChildren(engine::UIGrid* grid);

  static bool RandomBool(double p);
  static bool RandomBool() { return RandomBool(0.5); }
  static float Random(float max);
  static float Random(float min, float max);
  static int32_t Random(int32_t min, int32_t max);
  static int32_t Random(int32_t max);

  template <class T>
  static void Swap(T& a, T& b) {
    T t = std::move(a);
    a = std::move(b);
    b = std::move(t);
  }
  template <class A>
  static void Swap(A& array, size_t i, size_t j) {
    Swap(array[i], array[j]);
  }

  // Height of a slope tile at t (0 to 1 along its rise).
  static float SlopeHeight(bool high, bool steep, float t);

 private:
  static double NextRandom();
};
