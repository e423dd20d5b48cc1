// The island and zoned ground meshes pinned by a hash of every stream after scrolls, a territory change and
// zoom changes, seen by a top-down orthographic and a tilted perspective camera: rebuilds that reuse work
// must give the same bytes as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "foundation/StringBytes.h"
#include "support/EngineTest.h"
#include "world_map/MyTerrian.h"
#include "world_map/MyTerrianMesh.h"
#include "world_map/Terrian.h"
#include "world_map/TerrianMesh.h"

namespace {

using engine::Vector3;

// Running hash over raw bytes: each byte is XORed in, then the state is multiplied. The expected
// values below hold only for this start value, multiplier and feeding order, so a change to any of
// them invalidates all four.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  // Floats are compared bit for bit, so even 0.0 and -0.0 differ. T must have no padding, whose
  // bytes could vary between runs.
  template <class T>
  void Add(std::span<const T> data) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    for (size_t i = 0; i < data.size_bytes(); ++i) h = (h ^ p[i]) * 1099511628211ull;
    // The element count closes each stream. Without it, index lists {1, 2}, {3} and {1}, {2, 3}
    // would feed the same bytes and hash alike.
    const uint64_t n = data.size();
    const auto* q = reinterpret_cast<const unsigned char*>(&n);
    for (size_t i = 0; i < sizeof(n); ++i) h = (h ^ q[i]) * 1099511628211ull;
  }
  void AddMesh(const engine::Mesh& m) {
    Add(std::span(m.vertices()));
    Add(std::span(m.normals()));
    Add(std::span(m.uv()));
    Add(std::span(m.colors()));
    for (int s = 0; s < m.subMeshCount(); ++s) Add(std::span(m.GetIndices(s)));
    // Bounds are stored apart from the vertices, so a rebuild could leave them stale while every
    // stream still matches.
    const Vector3 b[2] = {m.bounds().center, m.bounds().extents};
    Add(std::span<const Vector3>(b));
  }
};

struct View {
  bool perspective;
  const char* name;
};
constexpr View kViews[] = {{false, "top-down orthographic"}, {true, "tilted perspective"}};

// The fixed aspect is set explicitly instead of being left to the screen size. orthoSize matters
// only for the orthographic view; the perspective one uses its field of view and ignores it.
engine::Camera* MakeCamera(const View& view, float x, float z, float orthoSize) {
  engine::GameObject* go = engine::GameObject::Create("Main Camera");
  go->SetTag("MainCamera");
  engine::Camera* cam = go->AddComponent<engine::Camera>();
  cam->SetAspect(1.5f);
  if (view.perspective) {
    cam->SetFieldOfView(40.0f);
    go->transform()->SetRotation(engine::Quaternion::Euler(62.0f, 17.0f, 0.0f));
  } else {
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(orthoSize);
    go->transform()->SetRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
  }
  go->transform()->SetPosition({x, 50.0f, z});
  return cam;
}

// Packs the floats as raw 4-byte values in memory order, the form BuildAlliance takes.
Vantor::StringBytes Floats(const std::vector<float>& values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return Vantor::StringBytes(std::move(bytes));
}

class GroundGoldenTest : public vtest::EngineTest {};

TEST_F(GroundGoldenTest, IslandGround) {
  // One value per entry of kViews, in the same order.
  const uint64_t expected[] = {17100778170390647306ull, 9986692811635180468ull};
  for (size_t v = 0; v < std::size(kViews); ++v) {
    // The fixture is set up once per test, not once per view, so the first view's camera and
    // terrain must be cleared here.
    engine::Engine::Instance().Reset();
    engine::Camera* cam = MakeCamera(kViews[v], 956, 1044, 60);
    engine::GameObject* root = engine::GameObject::Create("Terrain");
    Terrian* t = root->AddComponent<Terrian>();
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    ground->transform()->SetParent(root->transform(), false);
    ground->AddComponent<engine::MeshFilter>();
    t->groundMesh = ground->AddComponent<TerrianMesh>();
    t->Initiate(2, 1000, 1000, 4, 40, 2.0f, 2, 40, 30, 2, 0.3f, 0.5f);
    Fnv hash;
    // Camera and terrain move together, then one frame runs before the mesh is read. The hash
    // keeps accumulating, so the final value covers each intermediate mesh, but a mismatch does
    // not tell which step caused it; comparing hash.h after each step does.
    auto step = [&](float x, float z) {
      cam->transform()->SetPosition({x, 50.0f, z});
      t->MoveTo(x, z);
      Frames(1);
      hash.AddMesh(*t->groundMesh->mesh);
    };
    t->SetScale(1.0f, 956, 1044);
    Frames(1);
    hash.AddMesh(*t->groundMesh->mesh);
    // Visits x = 958, 958, 956 and 960: a small move, a repeat of the same place, a move back and
    // a longer one.
    for (float dx : {1.0f, 1.0f, -1.0f, 3.0f}) step(957 + dx, 1044);
    step(960, 1045);
    step(958, 1043);
    // Three groups of four floats. Read as x, z, width and depth, the first two touch at x = 476
    // (470 + 6). The next step hashes the ground after this change.
    t->BuildAlliance(Floats({470, 515, 6, 4, 476, 515, 3, 9, 465, 510, 2, 2}));
    step(959, 1043);
    t->SetScale(1.25f, 959, 1043);
    Frames(1);
    hash.AddMesh(*t->groundMesh->mesh);
    // Scrolls again after the zoom, so reuse of work at the new scale is covered too.
    step(961, 1044);
    step(961, 1046);
    EXPECT_EQ(hash.h, expected[v]) << kViews[v].name;
  }
}

TEST_F(GroundGoldenTest, ZonedGround) {
  const uint64_t expected[] = {11792402563690456610ull, 14072720146807917390ull};
  for (size_t v = 0; v < std::size(kViews); ++v) {
    engine::Engine::Instance().Reset();
    engine::Camera* cam = MakeCamera(kViews[v], 6500, 5000, 400);
    engine::GameObject* root = engine::GameObject::Create("Terrain");
    MyTerrian* t = root->AddComponent<MyTerrian>();
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    ground->transform()->SetParent(root->transform(), false);
    ground->AddComponent<engine::MeshFilter>();
    t->groundMesh = ground->AddComponent<MyTerrianMesh>();
    t->Initiate(2, 1000, 1000, {500, 1500, 3000}, 10.0f, 0, 40, 30, 2, 0.5f, 0.01f, 1);
    Fnv hash;
    auto step = [&](float x, float z) {
      cam->transform()->SetPosition({x, 50.0f, z});
      t->MoveTo(x, z);
      Frames(1);
      hash.AddMesh(*t->groundMesh->mesh);
    };
    step(6500, 5000);
    // Two moves of 5, one back to a place already seen, then a jump of 25.
    for (float x : {6505.0f, 6510.0f, 6505.0f, 6530.0f}) step(x, 5000);
    step(6535, 5005);
    step(6530, 4990);
    // The position stays as it was, so only a tiny scale change could prompt new work here.
    t->SetScale(1.0001f, 6530, 4990);
    Frames(1);
    hash.AddMesh(*t->groundMesh->mesh);
    step(6540, 4990);
    // The camera still stands at z = 4990 while the terrain is given 4995; the last step brings
    // both together again.
    t->SetScale(1.5f, 6540, 4995);
    Frames(1);
    hash.AddMesh(*t->groundMesh->mesh);
    step(6550, 5010);
    // On a mismatch the message shows the actual hash, which is the value to store if the mesh was
    // meant to change.
    EXPECT_EQ(hash.h, expected[v]) << kViews[v].name;
  }
}

}  // namespace
