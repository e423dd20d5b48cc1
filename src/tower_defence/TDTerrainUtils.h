#pragma once
// Class-wide constants and small helpers of the tower-defence battlefield: the map size in cells, slope
// heights and noise scales the scripts read, grid/world conversions and a shared random generator.
#include <array>
#include <cstdint>
#include <memory>
#include <random>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
class Mesh;
class Transform;
class UIGrid;
}  // namespace engine

class TDTerrainUtils {
 public:
  static constexpr uint32_t AutoMaxData = 15;
  static constexpr std::array<uint32_t, 4> AutoDataArray = {1, 2, 8, 4};
  static inline const std::array<engine::Vector2, 4> DefaultUVs = {engine::Vector2(0, 0), engine::Vector2(0, 1),
                                                                   engine::Vector2(1, 0), engine::Vector2(1, 1)};
  static constexpr float ColorNoiseScale = 0.025f;
  static constexpr float NoiseScale2 = 0.25f;
  static constexpr float UvScale = 0.2f;
  static constexpr float Fading = 0.275f;
  static constexpr int ControlScale = 5;
  static constexpr float HighLowOffset = 0.062f;
  static constexpr float HightSlopeHeight = HighLowOffset;
  static constexpr float LowSlopeHeight = 0.029f;

  // Battlefield size in cells; 0 until a layout is loaded.
  static inline int MapWidth = 0;
  static inline int MapHeight = 0;

  static bool IsGridInAllRange(float x, float z, int border);
  static engine::Vector3 GridToWorldPosition(float x, float z, float y);
  static int XZToIndex(float x, float z);
  static int GetSlopeRotation(int dir);
  // {3, 10, 12, 5}[dir]; 0 for a direction outside 0..3.
  static uint32_t GetSlopeHighAutoData(int dir);
  // Fills and returns the one shared array (the same array every call).
  static std::array<uint32_t, 4>& GetSlopeIndexByDir(int dir);
  static std::shared_ptr<engine::Mesh> CreateSquareMesh();
  static void AddToParent(engine::Transform* child, engine::Transform* parent, bool keepScale);
  static void RemoveGridChildren(engine::UIGrid* grid);
  static void SetRoadMaterial(engine::Transform* node);

  static bool RandomBool(double p);
  static bool RandomBool() { return RandomBool(0.5); }
  static float Random(float max);
  static float Random(float min, float max);
  static int Random(int min, int max);
  static int Random(int max);

  // The slope height, used by nothing in the client but kept with its constants.
  static float SlopeHeight(bool high, bool steep, float t);

  template <class T>
  static void Swap(T& a, T& b) {
    T t = a;
    a = b;
    b = t;
  }
  template <class T, size_t N>
  static void Swap(std::array<T, N>& array, size_t i, size_t j) {
    Swap(array[i], array[j]);
  }

 private:
  static double NextDouble();
};
