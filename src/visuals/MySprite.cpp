/*
 * Keeps the vertex, UV and colour arrays of a sprite grid and hands them to a render strategy.
 * Awake creates the strategy and the first grid. Setters that affect shape rebuild the local
 * positions at once, while material, UV and colour changes raise flags. Update works those flags
 * off in order: material, billboard, UVs, the strategy's Refresh, and last the clearing of the UV
 * and colour flags.
 */
#include "visuals/MySprite.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "resources/ImageRes.h"
#include "visuals/BatchForSprite.h"
#include "visuals/MeshForSprite.h"

using engine::Vector3;

const std::array<Vector3, 4> MySprite::unitQuad = {Vector3(-0.5f, -0.5f, 0.0f), Vector3(0.5f, -0.5f, 0.0f),
                                                   Vector3(-0.5f, 0.5f, 0.0f), Vector3(0.5f, 0.5f, 0.0f)};

MySprite::MySprite() = default;
MySprite::~MySprite() = default;

// The strategy comes first so that SetGrids can tell it of the new grid. The stored sides start at
// 0, so 1 x 1 counts as a change and fills the arrays.
void MySprite::Awake() {
  renderStrategy = std::make_unique<Vantor::Sprites::BatchForSprite>(this);
  SetGrids(1, 1);
  SetAngle(0.0f);
}

void MySprite::OnDisable() {
  if (renderStrategy) renderStrategy->Disable();
}

void MySprite::OnDestroy() {
  if (renderStrategy) renderStrategy->Destroy();
}

void MySprite::SetGrids(int32_t gx, int32_t gy) {
  if (gx > kMaxGridSide || gy > kMaxGridSide) {
    engine::Log::Warning("MySprite.SetGrids: a side above " + std::to_string(kMaxGridSide) + " is refused");
    return;
  }
  if (gx == gridX && gy == gridY) return;
  // A grid needs at least one cell; anything smaller would index outside the arrays.
  gx = std::max(gx, 1);
  gy = std::max(gy, 1);
  // Tested again with the raised sides: 0 x 0 on a 1 x 1 sprite passes the first test but changes
  // nothing.
  if (gx == gridX && gy == gridY) return;
  gridX = gx;
  gridY = gy;
  segments = gx * gy;
  // Neighbouring cells share corners: 2 x 3 cells need 3 x 4 = 12 vertices, stored row by row from
  // the lowest y.
  const size_t count = static_cast<size_t>(gx + 1) * static_cast<size_t>(gy + 1);
  if (segments == 1) {
    unitVertices = unitQuad;
    ownUnit.clear();
  } else {
    ownUnit.resize(count);
    for (int32_t i = 0; i <= gy; ++i) {
      for (int32_t j = 0; j <= gx; ++j) {
        ownUnit[static_cast<size_t>(j + i * (gx + 1))] =
            Vector3(static_cast<float>(j) / gx - 0.5f, static_cast<float>(i) / gy - 0.5f, 0.0f);
      }
    }
    // The span is taken after the resize, which may move the storage.
    unitVertices = ownUnit;
  }
  vertices.assign(count, Vector3());
  ownUVs.assign(count, engine::Vector2());
  uvs = ownUVs;
  uvOwner.reset();
  uvDirty = true;
  // Copied by value, because assign must not be given a reference to an element of the same
  // vector. The vector starts with one colour and never becomes empty, so front() is valid.
  const engine::Color previous = colors.front();
  colors.assign(count, previous);
  // The new array has to reach the strategy whatever the colour.
  colorDirty = true;
  if (renderStrategy) renderStrategy->ChangeGrid();
  // The new arrays start at the origin: place them by the current image and size rule.
  RebuildLocalVertices();
}

void MySprite::SetRes(std::string_view imageName) {
  std::shared_ptr<ImageRes> image = ImageRes::Find(imageName);
  if (image == nullptr) engine::Log::Warning("ImageRes doesn't exist: " + std::string(imageName));
  SetRes(std::move(image));
}

void MySprite::SetRes(std::shared_ptr<ImageRes> image) {
  // Tested before null, so passing null to a sprite without an image returns without the error.
  if (image == res) return;
  if (image == nullptr) {
    engine::Log::Error("Null res!");
    return;
  }
  // Images on one texture can share the material; switching between them needs new UVs and
  // positions only.
  if (res == nullptr || image->textureId != res->textureId) materialDirty = true;
  uvDirty = true;
  res = std::move(image);
  RebuildLocalVertices();
}

// Like the other size setters, this applies at once when an image is set; otherwise the rule waits
// for SetRes to rebuild the positions.
void MySprite::SetPixelRateX(float rate) {
  sizeSetter.SetPixelRateX(rate);
  RebuildLocalVertices();
}

void MySprite::SetPixelRateY(float rate) {
  sizeSetter.SetPixelRateY(rate);
  RebuildLocalVertices();
}

void MySprite::SetWidthConstrain(float width) {
  sizeSetter.SetWidthConstrain(width);
  RebuildLocalVertices();
}

void MySprite::SetHeightConstrain(float height) {
  sizeSetter.SetHeightConstrain(height);
  RebuildLocalVertices();
}

void MySprite::SetSize(float width, float height) {
  sizeSetter.SetSize(width, height);
  RebuildLocalVertices();
}

// A flip changes the sign of the image offset as well as the UVs, so the positions must be rebuilt
// too.
void MySprite::FlipX(bool flip) {
  if (flip == flipX) return;
  flipX = flip;
  uvDirty = true;
  RebuildLocalVertices();
}

void MySprite::FlipY(bool flip) {
  if (flip == flipY) return;
  flipY = flip;
  uvDirty = true;
  RebuildLocalVertices();
}

void MySprite::SetBillboard(engine::Transform* camera) {
  billboardCamera = camera;
  if (camera != nullptr) UpdateBillboard(camera);
}

void MySprite::UpdateBillboard(engine::Transform* camera) {
  if (camera == nullptr) return;
  const engine::Quaternion r = camera->rotation();
  engine::Transform* self = transform();
  // The target lies one unit ahead along the camera's forward direction, not at the camera, so
  // billboards at different places stay parallel to each other.
  self->LookAt(self->position() + r * Vector3::forward, r * up);
}

void MySprite::SetAngle(float radians) {
  angle = radians;
  // This vector is in camera space: angle 0 gives (0, 1, 0), and a quarter turn gives (1, 0, 0),
  // the camera's own x axis.
  up = Vector3(std::sin(radians), std::cos(radians), 0.0f);
}

void MySprite::SetQueueOffset(int32_t offset) {
  if (offset == queueOffset) return;
  queueOffset = offset;
  materialDirty = true;
}

// Passing nullopt lets the next RefreshMaterial choose a shader by the image's transparency again.
void MySprite::SetShaderName(std::optional<std::string> name) {
  if (name == shaderName) return;
  shaderName = std::move(name);
  materialDirty = true;
}

void MySprite::SetColor(const engine::Color& color) {
  if (color == colors.front()) return;
  std::fill(colors.begin(), colors.end(), color);
  colorDirty = true;
}

engine::Bounds MySprite::GetBounds() {
  // Brings the vertices up to date first, since the box is measured from them.
  if (renderStrategy) renderStrategy->UpdateVertices();
  if (vertices.empty()) return engine::Bounds();
  Vector3 lo = vertices.front();
  Vector3 hi = vertices.front();
  for (const Vector3& v : vertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  return engine::Bounds((lo + hi) * 0.5f, hi - lo);
}

bool MySprite::IsMesh() const { return dynamic_cast<Vantor::Sprites::MeshForSprite*>(renderStrategy.get()) != nullptr; }

// Once the sprite is a mesh, a further call does nothing, whatever withUV2 says. The old strategy
// is destroyed before its replacement is made, and all three flags are raised because the new one
// has received nothing yet.
void MySprite::ChangeToMesh(bool withUV2) {
  if (IsMesh()) return;
  if (renderStrategy) renderStrategy->Destroy();
  renderStrategy = std::make_unique<Vantor::Sprites::MeshForSprite>(this, withUV2);
  // The mesh gets the current grid at once, so the sprite draws right after the switch.
  renderStrategy->ChangeGrid();
  materialDirty = true;
  uvDirty = true;
  colorDirty = true;
  RebuildLocalVertices();
}

void MySprite::RebuildLocalVertices() {
  // Without an image or a resolved size the old positions stay. The scale is read only after this
  // call.
  if (res == nullptr || !sizeSetter.ResolveSize(*res)) return;
  const float sx = sizeSetter.scale.x;
  const float sy = sizeSetter.scale.y;
  const float w = static_cast<float>(res->width());
  const float h = static_cast<float>(res->height());
  const float ox = flipX ? -res->OffsetX() : res->OffsetX();
  const float oy = flipY ? -res->OffsetY() : res->OffsetY();
  std::span<Vector3> local = LocalVertices();
  // The smaller count keeps the loop inside both arrays; ownLocal, for one, starts empty.
  const size_t n = std::min(local.size(), unitVertices.size());
  for (size_t k = 0; k < n; ++k) {
    const Vector3& u = unitVertices[k];
    // A width of 100, an offset of 10 and a scale of 0.01 span x from -0.4 to 0.6; flipped, the
    // offset is -10 and the span is -0.6 to 0.4, its mirror image.
    local[k] = Vector3(sx * (w * u.x + ox), sy * (h * u.y + oy), 0.0f);
  }
  if (renderStrategy) renderStrategy->UpdateLocalMatrix();
  transform()->SetHasChanged(true);
}

void MySprite::RebuildUVs() {
  if (res == nullptr) return;
  const ImageRes::Quad& q = res->GetUV(flipX, flipY);
  if (segments == 1) {
    uvs = q;
    // The span points into the image's own quad, so the image is held here. SetRes may replace res
    // well before the next rebuild moves the span.
    uvOwner = res;
    return;
  }
  ownUVs.resize(vertices.size());
  for (int32_t i = 0; i <= gridY; ++i) {
    for (int32_t j = 0; j <= gridX; ++j) {
      // Between 0.2 and 0.6 with 4 columns, column 1 gets 0.3. A quad whose second corner has the
      // smaller value simply runs backwards, so flips need no case of their own.
      ownUVs[static_cast<size_t>(j + i * (gridX + 1))] =
          engine::Vector2(q[0].x + (q[1].x - q[0].x) * static_cast<float>(j) / gridX,
                          q[0].y + (q[2].y - q[0].y) * static_cast<float>(i) / gridY);
    }
  }
  uvs = ownUVs;
  uvOwner.reset();
}

// Needs an image, which Update checks before calling.
void MySprite::RefreshMaterial() {
  if (!shaderName) shaderName = res->isTransparent ? "Custom/SpriteTransparent" : "Unlit/Texture";
  if (renderStrategy) renderStrategy->UpdateMaterial();
}

void MySprite::Update() {
  // Returning here leaves the flags raised, so changes made before the sprite is ready are applied
  // on its first full update.
  if (res == nullptr || !sizeSetter.IsReady()) return;
  if (materialDirty) {
    RefreshMaterial();
    materialDirty = false;
  }
  if (engine::Transform* camera = billboardCamera.get()) UpdateBillboard(camera);
  if (uvDirty) RebuildUVs();
  if (renderStrategy) renderStrategy->Refresh();
  // Cleared after Refresh, since the strategy can read these flags to learn which streams changed.
  uvDirty = false;
  colorDirty = false;
}
