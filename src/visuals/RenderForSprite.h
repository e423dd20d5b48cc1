#pragma once
// How a world sprite (MySprite) is drawn: into a shared batch or with a mesh of its own.
namespace Vantor::Sprites {

class RenderForSprite {
 public:
  virtual ~RenderForSprite() = default;

  // The sprite's grid (and so its vertex arrays) was replaced.
  virtual void ChangeGrid() = 0;
  // Pushes the streams the sprite marked as changed.
  virtual void Refresh() = 0;
  // Brings the sprite's positions up to date; true when they changed.
  virtual bool UpdateVertices() = 0;
  // The sprite's local positions were rebuilt.
  virtual void UpdateLocalMatrix() = 0;
  // Shader, image texture or queue offset changed.
  virtual void UpdateMaterial() = 0;
  virtual void Destroy() = 0;
  virtual void Disable() = 0;
};

}  // namespace Vantor::Sprites
