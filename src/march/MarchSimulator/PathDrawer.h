#pragma once
// Shows one march route as the polyline of the line renderer on its object, redrawing on the route ticker
// only the part of the route within the current view. Own routes redraw when the view changes; other
// armies' and spies' routes on every tick, as their troop moves.
#include <array>
#include <memory>
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "march/MarchSimulator/Path.h"
#include "march/MarchSimulator/PathLineDirect.h"

namespace MarchSimulator {

class PathDrawer : public engine::Behaviour {
 public:
  static constexpr float OwnWidth = 0.2f;
  static constexpr float OtherWidth = 0.11f;

  // Both set: redraws happen and something is shown.
  bool Active() const { return active_ && isVisible_; }
  // Only suspends or resumes redraws; what is shown stays.
  void SetActive(bool value) { active_ = value; }
  engine::Color Color() const { return color_; }
  void SetColor(const engine::Color& value);
  float Speed() const { return speed_; }
  void SetSpeed(float value);
  bool IsVisible() const { return isVisible_; }
  // The marching troop's position on another army's route: the two lines meet there.
  void SetDLineStart(float x, float y, float z);
  void DestroySelf();

  // Takes the route, sets the width by kind, registers on the ticker and draws once.
  void SetData(std::shared_ptr<Path> path);

  // The tick callback.
  void Redraw();

  const std::shared_ptr<Path>& path() const { return path_; }
  float width() const { return width_; }
  int sIndex() const { return sIndex_; }
  int eIndex() const { return eIndex_; }
  engine::LineRenderer* pathRenderer() const { return pathRenderer_.get(); }

  void Awake() override;
  void OnDestroy() override;

 private:
  bool IsOwnMarch() const { return path_->IsSelfArmy && !path_->IsSpy; }
  void SetWidth(float w);
  void ApplyMaterialProps();
  void RegisterTick();
  void UnregisterTick();
  void Hide();
  void DrawSpyLine();
  void DrawOwnPath();
  void DrawOtherPath();
  PathLineDirect* FirstDirectLine();
  PathLineDirect* SecondDirectLine();
  engine::LineRenderer* Renderer();

  bool active_ = true;
  engine::Color color_ = engine::Color::white;
  std::optional<engine::MaterialPropertyBlock> propertyBlock_;
  float width_ = OwnWidth;
  float speed_ = 1.0f;
  std::shared_ptr<Path> path_;
  engine::Ref<engine::LineRenderer> pathRenderer_;
  bool isVisible_ = false;
  std::shared_ptr<PathLineDirect> firstLine_;
  std::shared_ptr<PathLineDirect> secondLine_;
  bool firstTaken_ = false;
  bool secondTaken_ = false;
  bool hasLineStart_ = false;
  engine::Vector3 lineStart_;
  int sIndex_ = -1;
  int eIndex_ = -1;
};

}  // namespace MarchSimulator
