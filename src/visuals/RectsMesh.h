#pragma once
// One flat horizontal quad in a batch of its own, placed by scripts.
#include <string_view>

#include "engine/core/Ref.h"
#include "visuals/Rects.h"
#include "visuals/RectsGroup.h"

class RectsMesh : public Rects {
 public:
  // A group of the bundle material of that name with positions only.
  explicit RectsMesh(std::string_view materialName);

  // Centre and full size on the horizontal plane; the first call adds the quad, later ones move it.
  void Add(float x, float y, float z, float width, float height);
  int Segments() const override { return 1; }
  // Destroys the group's object and forgets the group.
  void Destroy();

  void FillVertices(std::span<engine::Vector3> positions) override;
  RectsGroup* group() const { return group_.get(); }

 private:
  engine::Ref<RectsGroup> group_;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float halfWidth = 0.0f;
  float halfDepth = 0.0f;
};
