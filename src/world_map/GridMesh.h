#pragma once
// The island map's placement grid overlay: one quad per visible tile that the terrain and the scripts call
// placeable, faded in and out through the material colour "_Color" and hidden (object inactive) when out.
#include <cstdint>
#include <unordered_map>

#include "world_map/DynamicMesh.h"

class GridMesh : public DynamicMesh {
 public:
  enum class Status : int32_t { Hiding = 0, FadeIn = 1, FadeOut = 2, Showing = 3 };
  static constexpr float kFadeTime = 0.3f;
  static constexpr float kAlphaFactor = 0.6f;
  static constexpr float kMinAlpha = 0.1f;

  Status status = Status::Hiding;
  float fadeTimer = 0.0f;
  // A value <= 0 keeps the grid shown until FadeOut.
  float showTime = 0.0f;
  int32_t gridOriginX = 0, gridOriginZ = 0;
  float tileSize = 1.0f;
  // Keyed by window column + row × map width, in 64 bits.
  std::unordered_map<int64_t, int32_t> vertexMap;
  std::unordered_map<int64_t, bool> placeable;

  void FadeIn(float showTime);
  void FadeOut();
  // Asks the root's script "IsIntersect" per new tile; the script may move, re-initiate or destroy the
  // terrain meanwhile, which ends this build (a nested one has then built the grid).
  void MoveTo(int32_t originCol, int32_t originRow) override;
  void ResetMesh(int32_t originCol, int32_t originRow) override;
  void OnInitiated() override { ++builds_; }

  // The fade, once per frame while the object is active.
  void Update() override;

  // The alpha input last given to the material (0 to 1).
  float alphaInput() const { return alphaInput_; }

 private:
  void SetAlpha(float input);
  int32_t GetVertexIndex(int32_t e, int32_t b);

  float alphaInput_ = 0.0f;
  // Moves on with every reset and initiation, so a build that called a script can tell it was overtaken.
  uint64_t builds_ = 0;
};
