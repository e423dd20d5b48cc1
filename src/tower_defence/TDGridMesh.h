#pragma once
// The battlefield's cell grid overlay: one shared vertex per grid point with one UV unit per cell; fades in
// and out, optionally for a limited show time.
#include <cstdint>
#include <unordered_map>

#include "tower_defence/TDDynamicMesh.h"

class TDGridMesh : public TDDynamicMesh {
 public:
  enum class Status : int32_t { Hiding = 0, FadeIn = 1, FadeOut = 2, Showing = 3 };
  static constexpr float kFadeTime = 0.3f;
  static constexpr float kAlphaFactor = 0.6f;

  Status status = Status::Hiding;
  float fadeTimer = 0.0f;
  float showTime = 0.0f;  // 0 or less: no limit

  // Rebuilds the grid over the terrain's map.
  void MoveTo() override;
  void ResetMesh() override;

  void FadeIn(float time);
  void FadeOut();
  // Hidden at once, whatever fade was running; the next FadeIn shows it again.
  void Hide();
  // "_Color" of the shared material: the grid green at alpha max(t, 0.1) x 0.6.
  void SetAlpha(float t);

  void Update() override;

 private:
  int VertexAt(int x, int z);
  std::unordered_map<int64_t, int> vertexIndex_;
};
