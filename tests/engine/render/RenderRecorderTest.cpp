/*
 * Builds small scenes of mesh renderers and cameras, advances them with Frames and checks what the
 * RenderRecorder singleton noted for each camera. Drawn turns one camera's record into object
 * names, so the tests can compare which objects were recorded and in what order. The record tells
 * of frames that have run, so a change to the scene needs another Frames call before it is
 * checked.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRecorder.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class RenderRecorderTest : public vtest::EngineTest {
 protected:
  MeshRenderer* MakeRenderer(const char* name, int layer) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->AddComponent<MeshFilter>()->SetSharedMesh(std::make_shared<Mesh>());
    return go->AddComponent<MeshRenderer>();
  }
  Camera* MakeCamera(const char* name, float depth, uint32_t mask) {
    Camera* c = GameObject::Create(name)->AddComponent<Camera>();
    c->SetDepth(depth);
    c->SetCullingMask(mask);
    return c;
  }
  // A camera without a record gives an empty list, just like one that recorded no renderers. Use
  // Find where the two must be told apart.
  static std::vector<std::string> Drawn(const Camera* camera) {
    std::vector<std::string> names;
    if (const RecordedCamera* rec = RenderRecorder::Instance().Find(camera))
      for (const Ref<Renderer>& r : rec->renderers) names.push_back(r->gameObject()->name());
    return names;
  }
};

}  // namespace

TEST_F(RenderRecorderTest, EachCameraDrawsWhatIsActiveEnabledAndInItsMask) {
  MeshRenderer* world = MakeRenderer("world", 0);
  MeshRenderer* ui = MakeRenderer("ui", 5);
  MeshRenderer* off = MakeRenderer("off", 0);
  MeshRenderer* hidden = MakeRenderer("hidden", 0);
  off->SetEnabled(false);
  hidden->gameObject()->SetActive(false);
  // Layer n is bit n of the mask: 1 << 5 takes layer 5 alone, and the complement below takes all
  // the others, so layer 0 falls to mainCamera.
  Camera* uiCamera = MakeCamera("uiCamera", 10, 1u << 5);
  Camera* mainCamera = MakeCamera("mainCamera", -1, ~(1u << 5));

  Frames(1);
  auto frame = RenderRecorder::Instance().frame();
  ASSERT_EQ(frame.size(), 2u);
  EXPECT_EQ(frame[0].camera.get(), mainCamera);  // lower depth draws first
  EXPECT_EQ(Drawn(mainCamera), std::vector<std::string>{"world"});
  EXPECT_EQ(Drawn(uiCamera), std::vector<std::string>{"ui"});
  EXPECT_TRUE(RenderRecorder::Instance().WasDrawn(uiCamera, ui));
  EXPECT_FALSE(RenderRecorder::Instance().WasDrawn(uiCamera, world));

  uiCamera->SetEnabled(false);
  hidden->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(RenderRecorder::Instance().frame().size(), 1u);
  EXPECT_EQ(Drawn(mainCamera), (std::vector<std::string>{"world", "hidden"}));
  EXPECT_EQ(RenderRecorder::Instance().Find(uiCamera), nullptr);
}

TEST_F(RenderRecorderTest, ChangedMeshesUploadOnceWhenDrawn) {
  MeshRenderer* r = MakeRenderer("r", 0);
  MakeCamera("a", 0, ~0u);
  MakeCamera("b", 1, ~0u);  // two cameras draw it: still one upload
  std::shared_ptr<Mesh> mesh = r->drawnMesh();
  Frames(1);
  EXPECT_EQ(mesh->uploadCount(), 1);
  Frames(3);
  EXPECT_EQ(mesh->uploadCount(), 1);
  // Three unchanged frames left the count at 1. New vertices cost one more upload at the next
  // frame, 2 in all, although both cameras draw the mesh.
  mesh->SetVertices(std::vector<Vector3>(3));
  Frames(1);
  EXPECT_EQ(mesh->uploadCount(), 2);
  // An unchanged scene records into the same buffers every frame.
  const Ref<Renderer>* drawn = RenderRecorder::Instance().frame()[0].renderers.data();
  Frames(5);
  EXPECT_EQ(RenderRecorder::Instance().frame()[0].renderers.data(), drawn);
}

TEST_F(RenderRecorderTest, KeepsRecordingAfterAnEngineReset) {
  Camera* c = MakeCamera("c", 0, ~0u);
  MakeRenderer("r", 0);
  Frames(1);
  EXPECT_TRUE(RenderRecorder::Instance().Find(c) != nullptr);
  Engine::Instance().Reset();  // drops every frame hook
  // The scene is built anew after the reset, and the list expected below holds r2 alone, so r from
  // before must not turn up.
  Camera* again = MakeCamera("again", 0, ~0u);
  MakeRenderer("r2", 0);
  // The counter is compared as a difference, so frames recorded earlier do not matter.
  const int64_t before = RenderRecorder::Instance().framesRecorded();
  Frames(2);
  EXPECT_EQ(RenderRecorder::Instance().framesRecorded(), before + 2);
  EXPECT_EQ(Drawn(again), std::vector<std::string>{"r2"});
}
