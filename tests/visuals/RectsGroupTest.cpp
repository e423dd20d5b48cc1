/*
 * Checks how RectsGroup packs many Rects items into one mesh. An added item gets a block of
 * vertices beginning at StartIndex and fills its part of each stream; the group uploads its arrays
 * in a later frame if they are dirty. Removing an item frees it at once but leaves a gap, which
 * the next frame closes by moving later blocks forward, so tests call Frames between a change and
 * a check of the mesh. The tests own the items, and the group just points at them.
 */
#include "visuals/RectsGroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "support/EngineTest.h"
#include "visuals/Rects.h"
#include "visuals/RectsMesh.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// A strip of `segments` quads whose entries carry its tag, so moved blocks can be recognised.
class TagStrip : public Rects {
 public:
  TagStrip(int segments, float tag) : segments_(segments), tag_(tag) {}
  int Segments() const override { return segments_; }
  void FillVertices(std::span<Vector3> p) override {
    // The span is the group's whole array, not the item's block, so each write is shifted by
    // StartIndex() and has to stay below StartIndex() + Count().
    for (int k = 0; k < Count(); ++k) p[StartIndex() + k] = {tag_, static_cast<float>(k), 0.0f};
    // Counts position fills alone, which lets a test tell whether a refresh rewrote that stream.
    ++fills;
  }
  void FillUVs(std::span<Vector2> uv) override {
    for (int k = 0; k < Count(); ++k) uv[StartIndex() + k] = {tag_, 0.5f};
  }
  void FillColor(std::span<Color> c) override {
    // Tag 2 gives red 0.2, the value the removal test looks for after the block has moved.
    for (int k = 0; k < Count(); ++k) c[StartIndex() + k] = {tag_ / 10.0f, 1.0f, 0.0f, 1.0f};
  }
  void FillUV2s(std::span<Vector2> uv2) override {
    for (int k = 0; k < Count(); ++k) uv2[StartIndex() + k] = {0.25f, tag_};
  }
  // Neighbouring quads share an edge of two vertices: 1 segment needs 4, 2 need 6 and 3 need 8.
  // The group has to reserve the same number, or the fills would run into the next item's block.
  int Count() const { return 2 * segments_ + 2; }
  int fills = 0;

 private:
  int segments_;
  float tag_;
};

std::shared_ptr<engine::Material> MakeMaterial(const char* name) {
  auto m = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"));
  m->SetName(name);
  return m;
}

class RectsGroupTest : public vtest::EngineTest {
 protected:
  // The owns flag comes last here but second in CreateGroup. Each call makes a new material, so
  // two groups from this helper don't share one.
  RectsGroup* NewGroup(bool uv = true, bool color = true, bool uv2 = true, bool owns = false) {
    return RectsGroup::CreateGroup(MakeMaterial("mat"), owns, uv, color, uv2);
  }
};

TEST_F(RectsGroupTest, CreateGroupNamesTheObjectAndMakesNoMeshYet) {
  RectsGroup* g = NewGroup();
  EXPECT_EQ(g->gameObject()->name(), "batch_mat");
  EXPECT_EQ(g->GetMesh(), nullptr);
  EXPECT_EQ(g->gameObject()->GetComponent<engine::MeshRenderer>(), nullptr);
  // Without a first item the upload has no mesh to fill: marking it dirty must stay harmless.
  g->SetHasNormal(true);
  Frames(1);
  EXPECT_EQ(g->GetMesh(), nullptr);
}

TEST_F(RectsGroupTest, CapacityDoublesFromTwo) {
  struct Case {
    std::vector<int> segments;
    int capacity;
    int vertexCount;
  };
  // Capacity counts vertices and doubles until the items fit: three single quads need 12, so it
  // goes 2, 4, 8, 16. The optional streams are sized to the capacity, not to the vertices in use.
  for (const Case& c : {Case{{1}, 4, 4}, Case{{3}, 8, 8}, Case{{1, 1}, 8, 8}, Case{{1, 1, 1}, 16, 12}}) {
    RectsGroup* g = NewGroup();
    std::vector<std::unique_ptr<TagStrip>> items;
    for (int s : c.segments) {
      // Items are held by pointer because the group keeps their addresses; a vector of plain
      // TagStrip objects would move them as it grows.
      items.push_back(std::make_unique<TagStrip>(s, 1.0f));
      g->AddItem(items.back().get());
    }
    EXPECT_EQ(g->Capacity(), c.capacity);
    EXPECT_EQ(g->VertexCount(), c.vertexCount);
    EXPECT_EQ(static_cast<int>(g->UVs().size()), c.capacity);
    EXPECT_EQ(static_cast<int>(g->Colors().size()), c.capacity);
    EXPECT_EQ(static_cast<int>(g->UV2s().size()), c.capacity);
  }
}

TEST_F(RectsGroupTest, AddItemMakesMeshRendererAndStripTriangles) {
  RectsGroup* g = NewGroup();
  TagStrip a(2, 1.0f);
  g->AddItem(&a);
  auto* renderer = g->gameObject()->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->sharedMaterial(), g->Material());
  EXPECT_EQ(renderer->shadowCastingMode(), engine::ShadowCastingMode::Off);
  EXPECT_EQ(a.StartIndex(), 0);
  // Quad k uses vertices 2k to 2k + 3 in two triangles, so the second quad repeats the first one's
  // indices plus 2. The 6 vertices of this strip sit in a capacity of 8.
  EXPECT_EQ(std::vector<int32_t>(g->Triangles().begin(), g->Triangles().end()),
            (std::vector<int32_t>{0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5}));
  EXPECT_TRUE(g->IsDirty());
  Frames(1);
  EXPECT_FALSE(g->IsDirty());
  const auto& mesh = *g->GetMesh();
  EXPECT_EQ(mesh.vertexCount(), 8);  // full capacity, the tail belongs to no triangle
  EXPECT_EQ(mesh.uv().size(), 8u);
  EXPECT_EQ(mesh.uv2().size(), 8u);
  EXPECT_EQ(mesh.colors().size(), 8u);
  EXPECT_EQ(mesh.GetTriangles(0).size(), 12u);
}

TEST_F(RectsGroupTest, ItemsInAGroupOrWithNoQuadsAreNotAdded) {
  RectsGroup* g = NewGroup();
  RectsGroup* other = NewGroup();
  TagStrip a(1, 1.0f);
  TagStrip empty(0, 2.0f);
  g->AddItem(&a);
  // An item belongs to one group at a time: the second add is ignored and the item keeps its place
  // in the first group.
  other->AddItem(&a);
  EXPECT_EQ(other->Items().size(), 0u);
  EXPECT_EQ(a.StartIndex(), 0);
  g->AddItem(&empty);
  g->RefreshItem(&empty, true, true, true, true);  // tries to add again, still nothing
  EXPECT_EQ(empty.StartIndex(), -1);
  EXPECT_EQ(g->Items().size(), 1u);
  EXPECT_EQ(g->VertexCount(), 4);
}

TEST_F(RectsGroupTest, RefreshWritesOnlyFlaggedStreams) {
  RectsGroup* g = NewGroup();
  TagStrip a(1, 1.0f);
  g->AddItem(&a);  // fills every stream once
  EXPECT_EQ(a.fills, 1);
  Frames(1);
  g->RefreshItem(&a, false, false, false, false);
  EXPECT_FALSE(g->IsDirty());
  EXPECT_EQ(a.fills, 1);
  // The second flag selects a stream other than positions, so the group becomes dirty while the
  // fill count stays at 1. The first flag is the one that rewrites positions.
  g->RefreshItem(&a, false, true, false, false);
  EXPECT_TRUE(g->IsDirty());
  EXPECT_EQ(a.fills, 1);
  g->RefreshItem(&a, true, false, false, false);
  EXPECT_EQ(a.fills, 2);

  // An item in no group is added by a refresh, whatever the flags.
  TagStrip b(1, 2.0f);
  g->RefreshItem(&b, false, false, false, false);
  // The block follows the four vertices of the first item.
  EXPECT_EQ(b.StartIndex(), 4);
}

TEST_F(RectsGroupTest, GroupWithoutOptionalStreamsKeepsPositionsOnly) {
  RectsGroup* g = NewGroup(false, false, false);
  TagStrip a(1, 1.0f);
  g->AddItem(&a);
  // Flags for streams the group lacks have to be ignored: TagStrip indexes its span without
  // checking the size, so a fill call with an empty span would write outside it.
  g->RefreshItem(&a, true, true, true, true);
  EXPECT_TRUE(g->UVs().empty());
  EXPECT_TRUE(g->Colors().empty());
  EXPECT_TRUE(g->UV2s().empty());
  Frames(1);
  EXPECT_EQ(g->GetMesh()->vertexCount(), 4);
  EXPECT_TRUE(g->GetMesh()->uv().empty());
  EXPECT_TRUE(g->GetMesh()->colors().empty());
}

TEST_F(RectsGroupTest, RemovingTheFirstItemMovesTheRestToTheFront) {
  RectsGroup* g = NewGroup();
  TagStrip a(1, 1.0f);
  TagStrip b(2, 2.0f);
  g->AddItem(&a);
  g->AddItem(&b);
  Frames(1);
  g->RemoveItem(&a);
  EXPECT_EQ(a.StartIndex(), -1);
  EXPECT_EQ(b.StartIndex(), 4);  // nothing moves before the late update
  EXPECT_TRUE(g->NeedsCompact());
  Frames(1);
  EXPECT_FALSE(g->NeedsCompact());
  EXPECT_EQ(b.StartIndex(), 0);
  EXPECT_EQ(g->VertexCount(), 6);
  // The indices must be shifted along with the vertices. While the strip started at 4 its first
  // triangle was 4, 6, 5; now it is 0, 2, 1.
  EXPECT_EQ(std::vector<int32_t>(g->Triangles().begin(), g->Triangles().end()),
            (std::vector<int32_t>{0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5}));
  // The tag shows that the values come from the second strip, and y = k that they kept their
  // order. Every stream must move by the same distance, or colours and UVs would part from their
  // positions.
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(g->Vertices()[k], Vector3(2.0f, static_cast<float>(k), 0.0f)) << k;
    EXPECT_EQ(g->UVs()[k], Vector2(2.0f, 0.5f));
    EXPECT_EQ(g->UV2s()[k], Vector2(0.25f, 2.0f));
    EXPECT_FLOAT_EQ(g->Colors()[k].r, 0.2f);
  }
  EXPECT_EQ(g->GetMesh()->GetTriangles(0).size(), 12u);
}

TEST_F(RectsGroupTest, SeveralRemovalsCompactOnceAndContiguousRunsMoveTogether) {
  RectsGroup* g = NewGroup();
  TagStrip a(1, 1.0f), b(1, 2.0f), c(1, 3.0f), d(1, 4.0f), e(1, 5.0f);
  for (TagStrip* t : {&a, &b, &c, &d, &e}) g->AddItem(t);
  Frames(1);
  const uint64_t before = g->GetMesh()->version();
  g->RemoveItem(&a);
  g->RemoveItem(&d);
  g->RemoveItem(&d);  // not in the list any more: nothing
  Frames(1);
  // The blocks began at 0, 4, 8, 12 and 16. With the first and fourth gone, the second and third
  // move together by 4 and the fifth by 8, since two gaps lie before it.
  EXPECT_EQ(b.StartIndex(), 0);
  EXPECT_EQ(c.StartIndex(), 4);
  EXPECT_EQ(e.StartIndex(), 8);
  EXPECT_EQ(g->VertexCount(), 12);
  // Five quads needed 20 vertices, which took the capacity from 16 to 32.
  EXPECT_EQ(g->Capacity(), 32);  // capacity never shrinks
  for (int k = 0; k < 12; ++k) EXPECT_EQ(g->Vertices()[k].x, k < 4 ? 2.0f : k < 8 ? 3.0f : 5.0f) << k;
  EXPECT_EQ(g->Triangles().size(), 18u);
  // Two quads of 6 indices come first, so entry 12 is the first index of the third remaining quad,
  // whose block starts at 8.
  EXPECT_EQ(g->Triangles()[12], 8);
  EXPECT_GT(g->GetMesh()->version(), before);
}

TEST_F(RectsGroupTest, LastItemRemovedUploadsNoTriangles) {
  RectsGroup* g = NewGroup();
  TagStrip a(1, 1.0f);
  g->AddItem(&a);
  Frames(1);
  g->RemoveItem(&a);
  Frames(1);
  EXPECT_EQ(g->VertexCount(), 0);
  // The mesh keeps its full capacity of 4 vertices; the empty index list is what stops the removed
  // quad from being drawn.
  EXPECT_EQ(g->GetMesh()->vertexCount(), 4);
  EXPECT_TRUE(g->GetMesh()->GetTriangles(0).empty());
}

TEST_F(RectsGroupTest, IdleFramesUploadNothingAndReuseBuffers) {
  RectsGroup* g = NewGroup();
  TagStrip a(3, 1.0f);
  g->AddItem(&a);
  Frames(1);
  const auto& mesh = *g->GetMesh();
  const uint64_t version = mesh.version();
  // These addresses are compared after the re-upload: a buffer allocated anew would show up as a
  // different pointer.
  const Vector3* positions = mesh.vertices().data();
  const Vector3* own = g->Vertices().data();
  Frames(3);
  EXPECT_EQ(mesh.version(), version);
  // A re-upload of unchanged size writes into the same buffers.
  g->RefreshItem(&a, true, true, true, true);
  Frames(1);
  EXPECT_GT(mesh.version(), version);
  EXPECT_EQ(mesh.vertices().data(), positions);
  EXPECT_EQ(g->Vertices().data(), own);
}

TEST_F(RectsGroupTest, HasNormalMarksDirtyOnlyOnChange) {
  RectsGroup* g = NewGroup();
  TagStrip a(1, 1.0f);
  g->AddItem(&a);
  Frames(1);
  // Normals are off in a new group, so this repeats the current state and causes no upload.
  g->SetHasNormal(false);
  EXPECT_FALSE(g->IsDirty());
  g->SetHasNormal(true);
  EXPECT_TRUE(g->IsDirty());
  Frames(1);
  EXPECT_EQ(g->GetMesh()->normals().size(), 4u);
}

TEST_F(RectsGroupTest, ActiveHidesAndShowsTheBatch) {
  RectsGroup* g = NewGroup();
  TagStrip a(1, 1.0f);
  g->AddItem(&a);
  auto* renderer = g->gameObject()->GetComponent<engine::MeshRenderer>();
  EXPECT_TRUE(g->active());
  g->SetActive(false);
  // Both switches take effect at once; no frame runs in this test.
  EXPECT_FALSE(g->active());
  EXPECT_FALSE(renderer->isDrawn());
  g->SetActive(true);
  EXPECT_TRUE(renderer->isDrawn());
}

TEST_F(RectsGroupTest, DestroyReleasesMeshAndOnlyAnOwnedMaterial) {
  for (bool owns : {true, false}) {
    RectsGroup* g = NewGroup(true, true, false, owns);
    std::shared_ptr<engine::Material> material = g->Material();
    TagStrip a(1, 1.0f);
    g->AddItem(&a);
    // The shared pointers to mesh and material outlive the group, so IsAlive can still be asked
    // after it is destroyed. The mesh dies in both rounds, the material just when the group owns
    // it.
    std::shared_ptr<engine::Mesh> mesh = g->GetMesh();
    engine::Ref<RectsGroup> ref(g);
    g->Destroy();
    Frames(1);
    EXPECT_TRUE(ref.IsNull());
    EXPECT_FALSE(mesh->IsAlive());
    EXPECT_EQ(material->IsAlive(), !owns);
    // The item is free again and may join another batch.
    EXPECT_EQ(a.StartIndex(), -1);
  }
}

TEST_F(RectsGroupTest, ItemDestroyedInAGroupLeavesIt) {
  RectsGroup* g = NewGroup();
  auto a = std::make_unique<TagStrip>(1, 1.0f);
  TagStrip b(1, 2.0f);
  g->AddItem(a.get());
  g->AddItem(&b);
  // The base class destructor has to take the item out of the group, which would otherwise keep a
  // dangling pointer and use it in the next frame. The other item then moves from 4 to 0.
  a.reset();
  EXPECT_EQ(g->Items().size(), 1u);
  Frames(1);
  EXPECT_EQ(b.StartIndex(), 0);
}

TEST_F(RectsGroupTest, SetInGroupFollowsTheWantedState) {
  RectsGroup* g = NewGroup();
  TagStrip a(1, 1.0f);
  a.SetInGroup(true, g);
  EXPECT_TRUE(a.IsInGroup());
  // Asking for the state the item is already in must not add it twice.
  a.SetInGroup(true, g);
  EXPECT_EQ(g->Items().size(), 1u);
  a.SetInGroup(false, g);
  EXPECT_FALSE(a.IsInGroup());
  EXPECT_TRUE(g->Items().empty());
}

TEST_F(RectsGroupTest, CreateWithUnknownMaterialStillNamesTheBatch) {
  RectsGroup* g = RectsGroup::Create("no_such_material", true, false, false);
  // The material is null here, so the name comes from the requested string instead.
  EXPECT_EQ(g->gameObject()->name(), "batch_no_such_material");
  EXPECT_EQ(g->Material(), nullptr);
  EXPECT_FALSE(g->OwnsMaterial());
}

TEST_F(RectsGroupTest, RectsMeshAddTwiceMovesTheSameQuad) {
  RectsMesh quad("no_such_material");
  RectsGroup* g = quad.group();
  ASSERT_NE(g, nullptr);
  // The arguments are the centre (1, 2, 3), the x size 4 and the z size 2. The quad lies flat at y
  // = 2, with x from 1 - 2 to 1 + 2 and z from 3 - 1 to 3 + 1.
  quad.Add(1.0f, 2.0f, 3.0f, 4.0f, 2.0f);
  EXPECT_EQ(quad.StartIndex(), 0);
  EXPECT_EQ(g->Vertices()[0], Vector3(-1.0f, 2.0f, 2.0f));
  EXPECT_EQ(g->Vertices()[3], Vector3(3.0f, 2.0f, 4.0f));
  quad.Add(0.0f, 0.0f, 0.0f, 2.0f, 2.0f);
  // The second call refills the block the quad already has; a second item would leave the old quad
  // visible.
  EXPECT_EQ(g->Items().size(), 1u);
  EXPECT_EQ(g->Vertices()[1], Vector3(1.0f, 0.0f, -1.0f));
  EXPECT_EQ(g->Vertices()[2], Vector3(-1.0f, 0.0f, 1.0f));
  quad.Destroy();
  EXPECT_EQ(quad.group(), nullptr);
  quad.Destroy();  // a second call finds no group
}

// FNV-1a over the bytes of every uploaded stream: pins down the generated batch mesh.
uint64_t HashMesh(const engine::Mesh& mesh) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t size) {
    // Bytes are read as unsigned, since a negative signed char would be widened with set high bits
    // and change the hash. The multiplication wraps modulo 2^64, which is well defined for
    // uint64_t.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  // The result depends on the order of the streams and on the full capacity, unused tail included.
  // Floats are hashed bit by bit, so even 0.0 and -0.0 differ.
  mix(mesh.vertices().data(), mesh.vertices().size() * sizeof(Vector3));
  mix(mesh.uv().data(), mesh.uv().size() * sizeof(Vector2));
  mix(mesh.uv2().data(), mesh.uv2().size() * sizeof(Vector2));
  mix(mesh.colors().data(), mesh.colors().size() * sizeof(Color));
  const std::vector<int32_t> tris = mesh.GetTriangles(0);
  mix(tris.data(), tris.size() * sizeof(int32_t));
  return h;
}

TEST_F(RectsGroupTest, GeneratedBatchMeshMatchesGoldenHash) {
  RectsGroup* g = NewGroup();
  std::vector<std::unique_ptr<TagStrip>> items;
  // The segment counts are 1, 2, 3, 1, 2, 3, 1, which makes blocks of 4, 6, 8, 4, 6, 8 and 4
  // vertices, 40 in all and a capacity of 64.
  for (int i = 0; i < 7; ++i) {
    items.push_back(std::make_unique<TagStrip>(1 + i % 3, static_cast<float>(i)));
    g->AddItem(items.back().get());
  }
  Frames(1);
  g->RemoveItem(items[1].get());
  g->RemoveItem(items[4].get());
  // This refresh runs before the gaps are closed, so it writes to the old block at 36. The frame
  // then moves that block by 6 + 6 to 24, and 40 - 12 = 28 vertices remain.
  g->RefreshItem(items[6].get(), true, false, true, false);
  Frames(1);
  EXPECT_EQ(g->VertexCount(), 28);
  // A change to the packing, the index order or what stays in the tail alters this value, even if
  // the picture looks the same.
  EXPECT_EQ(HashMesh(*g->GetMesh()), 5972158053943515401ull);
}

}  // namespace
