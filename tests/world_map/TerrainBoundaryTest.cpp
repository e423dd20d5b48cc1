/*
 * Runs border outlines through a background build and checks what reaches the meshes. The fixture
 * gives outlines to the boundary as raw bytes, then steps frames on the main thread until the
 * worker's result has been uploaded or dropped. Upload counts tell the outcomes apart: a good
 * build adds one, a replaced request or a failed build adds none. Expected sizes come from running
 * the same build directly on the test's thread.
 */
#include "world_map/TerrainBoundary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "IslandFixture.h"
#include "engine/core/Object.h"

namespace {

using engine::Vector2;
using Vantor::StringBytes;
using islandtest::IslandTest;

// Packs each point as its raw 8 bytes, two floats, so the 4 points of a square give 32 bytes. The
// copy relies on Vector2 being two floats without padding.
StringBytes Outline(const std::vector<Vector2>& points) {
  std::vector<uint8_t> bytes(points.size() * 8);
  std::memcpy(bytes.data(), points.data(), bytes.size());
  return StringBytes(std::move(bytes));
}

const std::vector<Vector2> kSquare = {{990.0f, 990.0f}, {1004.0f, 990.0f}, {1004.0f, 1004.0f}, {990.0f, 1004.0f}};
const std::vector<Vector2> kWide = {{980.0f, 980.0f}, {1010.0f, 980.0f}, {1010.0f, 1010.0f}, {980.0f, 1010.0f}};

class TerrainBoundaryTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    Initiate();
    BuildAt(1000.0f, 1000.0f);
    border = engine::GameObject::Create("Border");
    areaRenderer = border->AddComponent<engine::MeshRenderer>();
    boundary = border->AddComponent<TerrainBoundary>();
    // AreaVerticesOf repeats these arguments; change both together, or its vertex counts no longer
    // compare with the uploaded mesh.
    boundary->Setup(ground, 0.8f, 0.3f, 2, 0.4f);
  }

  // Frames until the condition holds (the build runs on a pool thread); bounded so a fault cannot hang.
  bool FramesUntil(const std::function<bool()>& done) {
    // The condition is tested before the deadline and before a frame is run, so one that already
    // holds returns true without advancing the scene.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
      std::this_thread::yield();
    }
    return true;
  }

  // The same build on this thread, for comparison.
  size_t AreaVerticesOf(const std::vector<Vector2>& outline) {
    auto b = std::make_shared<Vantor::BoundaryCoroutine>();
    b->Setup(ground, 0.8f, 0.3f, 2, 0.4f);
    b->Prepare({Outline(outline)}, engine::Color::white);
    // Runs the whole build before returning, so the vertices can be counted without stepping any
    // frames.
    b->DoWork();
    return b->areaVertices.size();
  }

  engine::GameObject* border = nullptr;
  engine::MeshRenderer* areaRenderer = nullptr;
  TerrainBoundary* boundary = nullptr;
};

TEST_F(TerrainBoundaryTest, OutlinesAreBuiltOffTheMainThreadAndUploaded) {
  ASSERT_NE(boundary->areaMesh, nullptr);
  EXPECT_TRUE(boundary->areaMesh->isDynamic());
  EXPECT_EQ(border->GetComponent<engine::MeshFilter>()->sharedMesh(), boundary->areaMesh);
  // Switched off first, so that Visible() below cannot be true merely because the renderer started
  // out enabled.
  areaRenderer->SetEnabled(false);
  boundary->InitiateByBytes({Outline(kSquare)});
  EXPECT_TRUE(boundary->Visible());
  ASSERT_TRUE(FramesUntil([&] { return boundary->uploads() == 1; }));
  const engine::Mesh& area = *boundary->areaMesh;
  EXPECT_EQ(area.subMeshCount(), 3);
  EXPECT_EQ(static_cast<size_t>(area.vertexCount()), boundary->builder->areaVertices.size());
  EXPECT_EQ(static_cast<size_t>(area.vertexCount()), AreaVerticesOf(kSquare));
  EXPECT_EQ(area.normals().size(), area.vertices().size());
  EXPECT_EQ(area.GetIndices(2).size(), boundary->builder->areaIndices[2].size());  // all on land
  EXPECT_EQ(area.GetIndices(1), std::vector<uint32_t>({0, 0, 0}));  // no sea side: one degenerate triangle
  EXPECT_EQ(static_cast<size_t>(boundary->outlineMesh->vertexCount()), boundary->builder->outlineVertices.size());

  boundary->SetVisible(false);
  EXPECT_FALSE(areaRenderer->enabled());
  EXPECT_FALSE(boundary->Visible());

  // No outline at all still gives every submesh its degenerate triangle.
  boundary->InitiateByBytes({});
  ASSERT_TRUE(FramesUntil([&] { return boundary->uploads() == 2; }));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(boundary->areaMesh->GetIndices(k), std::vector<uint32_t>({0, 0, 0}));
  EXPECT_EQ(boundary->outlineMesh->GetIndices(0), std::vector<uint32_t>({0, 0, 0}));
}

TEST_F(TerrainBoundaryTest, OnlyTheLastOutlinesGivenBeforeABuildAreBuilt) {
  boundary->InitiateByBytes({Outline(kSquare)});
  boundary->InitiateByBytes({Outline(kWide)});
  ASSERT_TRUE(FramesUntil([&] { return boundary->uploads() == 1; }));
  // Extra frames give a wrongly queued build of the first outline time to show up as a second
  // upload.
  Frames(3);
  EXPECT_EQ(boundary->uploads(), 1);
  EXPECT_EQ(static_cast<size_t>(boundary->areaMesh->vertexCount()), AreaVerticesOf(kWide));
}

TEST_F(TerrainBoundaryTest, AFailedBuildKeepsThePreviousMeshes) {
  boundary->InitiateByBytes({Outline(kSquare)});
  ASSERT_TRUE(FramesUntil([&] { return boundary->uploads() == 1; }));
  const int vertices = boundary->areaMesh->vertexCount();
  // Kept to watch the build itself, since a failed one never changes the upload count that the
  // other tests wait for.
  auto builder = boundary->builder;
  boundary->InitiateByBytes({Outline(kWide), Outline({{1000.0f, 1000.0f}})});  // the second resamples to nothing
  Frames(1);
  ASSERT_TRUE(FramesUntil([&] { return builder->finished.load(); }));
  // The worker sets finished on its own thread; the main thread needs further frames to react to
  // it, and a wrong upload would happen in these.
  Frames(2);
  EXPECT_TRUE(builder->canceled.load());
  EXPECT_EQ(boundary->uploads(), 1);
  EXPECT_EQ(boundary->areaMesh->vertexCount(), vertices);
}

TEST_F(TerrainBoundaryTest, DestroyingTheBorderCancelsItsBuild) {
  // Taken before the border is destroyed, because boundary must not be dereferenced afterwards.
  auto builder = boundary->builder;
  engine::Ref<TerrainBoundary> ref(boundary);
  boundary->InitiateByBytes({Outline(kWide), Outline(kWide), Outline(kWide)});
  Frames(1);  // the routine starts the build
  engine::Object::Destroy(border);
  Frames(1);
  EXPECT_TRUE(builder->canceled.load());
  EXPECT_FALSE(ref);
  // Canceling does not mean that the worker has already returned, so the test waits for it to
  // finish before the fixture is torn down.
  ASSERT_TRUE(FramesUntil([&] { return builder->finished.load(); }));
}

}  // namespace
