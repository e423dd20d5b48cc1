#pragma once
// A world-space image placed by scripts: a gx x gy grid of quads showing one registered image, sized by a
// size rule, optionally facing a camera, flipped and tinted, drawn through a renderer strategy (a shared
// batch by default, a mesh of its own after ChangeToMesh). Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "visuals/RenderForSprite.h"
#include "visuals/SizeSetter.h"

class ImageRes;

namespace Vantor::Sprites {
class BatchForSprite;
class MeshForSprite;
}  // namespace Vantor::Sprites

class MySprite : public engine::Behaviour {
 public:
  // (-0.5, -0.5), (0.5, -0.5), (-0.5, 0.5), (0.5, 0.5): the grid of every 1 x 1 sprite.
  static const std::array<engine::Vector3, 4> unitQuad;

  MySprite();
  ~MySprite() override;

  // Cells along each side: the arrays grow with the square (256 x 256 cells is about 66 000 vertices).
  static constexpr int32_t kMaxGridSide = 256;
  // Sides above kMaxGridSide are refused (logged); below 1 they are taken as 1.
  void SetGrids(int32_t gx, int32_t gy);
  int32_t Segments() const { return segments; }
  int32_t GridX() const { return gridX; }
  int32_t GridY() const { return gridY; }

  // By registry name; a missing name is logged and keeps the current image.
  void SetRes(std::string_view imageName);
  void SetRes(std::shared_ptr<ImageRes> image);
  const std::shared_ptr<ImageRes>& Res() const { return res; }

  void SetPixelRateX(float rate);
  void SetPixelRateY(float rate);
  void SetWidthConstrain(float width);
  void SetHeightConstrain(float height);
  void SetSize(float width, float height);
  float Width() const { return sizeSetter.width; }
  float Height() const { return sizeSetter.height; }
  float PixelRateX() const { return sizeSetter.scale.x; }
  float PixelRateY() const { return sizeSetter.scale.y; }

  void FlipX(bool flip);
  void FlipY(bool flip);
  bool IsFlipX() const { return flipX; }
  bool IsFlipY() const { return flipY; }

  // Faces the camera each frame while set; turns at once when given one.
  void SetBillboard(engine::Transform* camera);
  engine::Transform* BillboardCamera() const { return billboardCamera.get(); }
  // Looks the way the camera looks, rolled by Angle.
  void UpdateBillboard(engine::Transform* camera);
  // Roll of the billboard in radians; used from the next turn on.
  float Angle() const { return angle; }
  void SetAngle(float radians);

  int32_t QueueOffset() const { return queueOffset; }
  void SetQueueOffset(int32_t offset);
  const std::optional<std::string>& ShaderName() const { return shaderName; }
  void SetShaderName(std::optional<std::string> name);

  engine::Color Color() const { return colors.front(); }
  void SetColor(const engine::Color& color);

  // World bounds of a batched sprite, local bounds of a mesh sprite.
  engine::Bounds GetBounds();
  // Draws with a mesh of its own from now on; withUV2 adds UVs inside the untrimmed image.
  void ChangeToMesh(bool withUV2);
  bool IsMesh() const;

  // Streams the strategies read and write.
  std::span<engine::Vector3> Vertices() { return vertices; }
  std::span<const engine::Vector3> Vertices() const { return vertices; }
  std::span<engine::Vector3> LocalVertices() { return localShared ? std::span<engine::Vector3>(vertices) : ownLocal; }
  std::span<const engine::Vector2> UVs() const { return uvs; }
  std::span<const engine::Color> Colors() const { return colors; }
  bool UVDirty() const { return uvDirty; }
  bool ColorDirty() const { return colorDirty; }
  bool MaterialDirty() const { return materialDirty; }
  Vantor::Sprites::RenderForSprite* RenderStrategy() const { return renderStrategy.get(); }

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  friend class Vantor::Sprites::BatchForSprite;
  friend class Vantor::Sprites::MeshForSprite;

  void RebuildLocalVertices();
  void RebuildUVs();
  void RefreshMaterial();

  int32_t segments = 0;
  engine::Ref<engine::Transform> billboardCamera;
  int32_t queueOffset = 0;
  std::optional<std::string> shaderName;
  std::shared_ptr<ImageRes> res;
  bool uvDirty = false;
  bool colorDirty = true;
  bool materialDirty = false;
  int32_t gridX = 0;
  int32_t gridY = 0;
  // The shared unit quad for 1 x 1, else ownUnit.
  std::span<const engine::Vector3> unitVertices;
  std::vector<engine::Vector3> ownUnit;
  std::vector<engine::Vector3> vertices;
  // A mesh sprite's local positions are `vertices` itself.
  std::vector<engine::Vector3> ownLocal;
  bool localShared = false;
  // A 1 x 1 sprite shows the registry's quad of uvOwner; larger grids fill ownUVs.
  std::span<const engine::Vector2> uvs;
  std::vector<engine::Vector2> ownUVs;
  std::shared_ptr<ImageRes> uvOwner;
  std::vector<engine::Color> colors{engine::Color(1.0f, 1.0f, 1.0f, 1.0f)};
  SizeSetter sizeSetter;
  std::unique_ptr<Vantor::Sprites::RenderForSprite> renderStrategy;
  float angle = 0.0f;
  engine::Vector3 up{0.0f, 1.0f, 0.0f};
  bool flipX = false;
  bool flipY = false;
};
