/*
 * Checks which material object a renderer hands out, how bounds come out in world space, and how
 * temporary render textures are reused. The material tests compare pointers: the shared accessors
 * return what was assigned, while material() and materials() swap in copies that the shared
 * accessors then return too. The bounds tests move, scale and turn objects and compare exact
 * boxes. The pool behind the temporaries is static, so its test empties it first and last to make
 * the counts exact.
 */
#include <gtest/gtest.h>

#include "engine/log/LogCapture.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
class RendererTest : public vtest::EngineTest {};
}  // namespace

TEST_F(RendererTest, MaterialMakesAnOwnCopyOnce) {
  auto shared = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  shared->SetName("grass");
  MeshRenderer* r = GameObject::Create("r")->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(shared);
  std::shared_ptr<Material> own = r->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->name(), "grass (Instance)");
  EXPECT_EQ(r->material(), own);
  EXPECT_EQ(r->sharedMaterial(), own);
  // Written on the copy and read from the shared material: a 0 there, the value of a float that
  // was not set, shows that the two do not share properties.
  own->SetFloat("_A", 3);
  EXPECT_EQ(shared->GetFloat("_A"), 0.0f);
  r->SetSharedMaterial(shared);  // a shared material again: the next material() copies anew
  EXPECT_NE(r->material(), own);
}

TEST_F(RendererTest, MaterialsCopiesEverySlotOnceAndSharedAccessNeverCopies) {
  auto a = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  auto b = std::make_shared<Material>(Shader::Find("Unlit/Color"));
  MeshRenderer* r = GameObject::Create("r")->AddComponent<MeshRenderer>();
  r->SetSharedMaterials({a, nullptr, b});
  EXPECT_EQ(r->sharedMaterial(), a);
  EXPECT_EQ(r->sharedMaterials()[2], b) << "reading shared materials makes no copy";

  const std::vector<std::shared_ptr<Material>> own = r->materials();
  ASSERT_EQ(own.size(), 3u);
  EXPECT_NE(own[0], a);
  EXPECT_EQ(own[1], nullptr) << "an empty slot stays empty";
  EXPECT_NE(own[2], b);
  EXPECT_EQ(own[2]->shader(), b->shader());
  EXPECT_EQ(r->materials(), own) << "copied once";
  EXPECT_EQ(r->material(), own[0]);
  EXPECT_EQ(r->sharedMaterials(), own) << "the copies are what the renderer draws with";

  MeshRenderer* empty = GameObject::Create("empty")->AddComponent<MeshRenderer>();
  EXPECT_EQ(empty->material(), nullptr);
}

TEST_F(RendererTest, BoundsAreInWorldSpace) {
  GameObject* go = GameObject::Create("m");
  auto mesh = std::make_shared<Mesh>();
  // The box in mesh space has centre (0, 1, 0) and size (2, 2, 0).
  mesh->SetVertices(std::vector<Vector3>{{-1, 0, 0}, {1, 2, 0}});
  mesh->RecalculateBounds();
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  MeshRenderer* r = go->AddComponent<MeshRenderer>();
  go->transform()->SetPosition(Vector3(10, 0, 0));
  go->transform()->SetLocalScale(Vector3(2, 1, 1));
  go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // x turns to -z
  // Scale comes first and makes x 4 wide, the turn lays that width along z, and the position moves
  // the centre to x = 10.
  EXPECT_EQ(r->bounds().center, Vector3(10, 1, 0));
  EXPECT_EQ(r->bounds().size(), Vector3(0, 2, 4));

  SkinnedMeshRenderer* skinned = GameObject::Create("s")->AddComponent<SkinnedMeshRenderer>();
  skinned->SetSharedMesh(mesh);
  EXPECT_EQ(skinned->bounds().size(), Vector3(2, 2, 0));
}

TEST_F(RendererTest, LineRendererPointsAndBounds) {
  GameObject* go = GameObject::Create("line");
  go->transform()->SetPosition(Vector3(0, 10, 0));
  LineRenderer* line = go->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->SetPosition(1, Vector3(4, 0, 0));
  LogCapture log;
  // With two positions the valid indices are 0 and 1, so index 2 is refused with one error.
  line->SetPosition(2, Vector3::one);
  EXPECT_EQ(log.Count(LogType::Error), 1u);
  line->SetWidthMultiplier(0.5f);
  // Half the width of 0.5 pads the box by 0.25 on each side of the lowest point (0, 0, 0). The
  // object's y of 10 plays no part while positions are in world space.
  EXPECT_EQ(line->bounds().min(), Vector3(-0.25f, -0.25f, -0.25f));
  line->SetUseWorldSpace(false);
  EXPECT_EQ(line->WorldPosition(1), Vector3(4, 10, 0));
  EXPECT_EQ(line->bounds().center, Vector3(2, 10, 0));
}

TEST(RenderTextureTest, TemporariesComeBackFromThePool) {
  RenderTexture::ReleaseFreeTemporaries();
  auto a = RenderTexture::GetTemporary(64, 32, 16);
  EXPECT_TRUE(a->IsCreated());
  auto b = RenderTexture::GetTemporary(64, 32, 16);
  EXPECT_NE(a, b);
  RenderTexture::ReleaseTemporary(a);
  // The returned pointer is dropped, but that does not give the texture back: a counts as handed
  // out until ReleaseTemporary is called.
  EXPECT_EQ(RenderTexture::GetTemporary(64, 32, 16), a);
  auto other = RenderTexture::GetTemporary(64, 32, 0, RenderTextureFormat::Depth);
  EXPECT_NE(other, a);
  // These are a, b and other; the second request for a made no new texture.
  EXPECT_EQ(RenderTexture::TemporaryCount(), 3u);
  a->Release();  // lost on the device: the pool creates it again when handed out
  RenderTexture::ReleaseTemporary(a);
  // Only a is free here, since b and other are still out, so this request gets a again.
  EXPECT_TRUE(RenderTexture::GetTemporary(64, 32, 16)->IsCreated());
  RenderTexture::ReleaseTemporary(a);
  RenderTexture::ReleaseTemporary(b);
  RenderTexture::ReleaseTemporary(other);
  EXPECT_EQ(RenderTexture::FreeTemporaryCount(), 3u);
  RenderTexture::ReleaseFreeTemporaries();
  EXPECT_EQ(RenderTexture::TemporaryCount(), 0u);
}
