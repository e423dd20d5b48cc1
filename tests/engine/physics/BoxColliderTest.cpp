#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/SavedFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/MeshFilter.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

constexpr float kTol = 1e-4f;

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, kTol) << what;
  EXPECT_NEAR(actual.y, expected.y, kTol) << what;
  EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

class BoxColliderTest : public vtest::EngineTest {
 protected:
  // A box collider on a new object at the position, rotated and scaled as given.
  static BoxCollider* MakeBox(const Vector3& position, const Vector3& euler = Vector3::zero,
                              const Vector3& scale = Vector3::one, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create("Box");
    if (parent != nullptr) go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalEulerAngles(euler);
    go->transform()->SetLocalScale(scale);
    return go->AddComponent<BoxCollider>();
  }
};

TEST_F(BoxColliderTest, RayEntersTheTransformedBoxAtTheRightPointAndFace) {
  const float s = std::sqrt(0.5f);
  struct Case {
    const char* what;
    Vector3 euler, scale, center, size;
    Vector3 origin;
    float distance;
    Vector3 normal;
  };
  const Case cases[] = {
      {"unit box", {}, Vector3::one, {}, Vector3::one, {0, 0, 0}, 9.5f, {0, 0, -1}},
      {"stretched along the ray", {}, {1, 1, 4}, {}, Vector3::one, {0, 0, 0}, 8.0f, {0, 0, -1}},
      // The centre is local too: scale 2 moves it to z 12 and makes the box 2 deep.
      {"scaled with a centre", {}, {2, 2, 2}, {0, 0, 1}, Vector3::one, {0, 0, 0}, 11.0f, {0, 0, -1}},
      // Turned 45 degrees about y: the ray meets the face whose local normal +x now points to (s, 0, -s).
      {"turned 45 degrees", {0, 45, 0}, Vector3::one, {}, Vector3::one, {0.1f, 0, 0}, 10.0f + 0.1f - 0.5f / s,
       {s, 0, -s}},
      // The long local x axis lies along world z after a quarter turn: the box reaches back to z 8.
      {"scaled then turned", {0, 90, 0}, {4, 1, 1}, {}, Vector3::one, {0, 0, 0}, 8.0f, {0, 0, -1}},
      {"size instead of scale", {}, Vector3::one, {}, {1, 1, 6}, {0, 0, 0}, 7.0f, {0, 0, -1}},
      {"origin inside", {0, 0, 0}, Vector3::one, {}, Vector3::one, {0, 0.3f, 9.9f}, Mathf::Infinity, {}},
  };
  for (const Case& c : cases) {
    BoxCollider* box = MakeBox({0, 0, 10}, c.euler, c.scale);
    box->SetCenter(c.center);
    box->SetSize(c.size);
    const Ray ray(c.origin, Vector3::forward);
    RaycastHit hit;
    const bool got = box->Raycast(ray, hit, 100.0f);
    if (c.distance == Mathf::Infinity) {
      EXPECT_FALSE(got) << c.what << ": an origin inside the box gives no hit";
    } else {
      ASSERT_TRUE(got) << c.what;
      EXPECT_NEAR(hit.distance, c.distance, kTol) << c.what;
      ExpectNear(hit.point, ray.GetPoint(c.distance), c.what);
      ExpectNear(hit.normal, c.normal, c.what);
      EXPECT_EQ(hit.collider.get(), box) << c.what;
      EXPECT_EQ(hit.transform.get(), box->transform()) << c.what;
    }
    Object::DestroyImmediate(box->gameObject());
  }
}

TEST_F(BoxColliderTest, ParentScaleAndChildTurnCombine) {
  // Parent scale (1, 1, 2) after a child quarter turn: the child's local x (half 0.5) becomes world z half 1.
  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->SetPosition({0, 0, 10});
  parent->transform()->SetLocalScale({1, 1, 2});
  BoxCollider* box = MakeBox(Vector3::zero, {0, 90, 0}, Vector3::one, parent->transform());
  RaycastHit hit;
  ASSERT_TRUE(box->Raycast(Ray({0, 0, 0}, Vector3::forward), hit));
  EXPECT_NEAR(hit.distance, 9.0f, kTol);
  ExpectNear(hit.normal, {0, 0, -1}, "normal");
  // Across the ray: world x half-width is the child's local z half (0.5), unscaled.
  EXPECT_FALSE(box->Raycast(Ray({0.6f, 0, 0}, Vector3::forward), hit));
  EXPECT_TRUE(box->Raycast(Ray({0.4f, 0, 0}, Vector3::forward), hit));
}

TEST_F(BoxColliderTest, SkewedBoxGetsTheTrueFaceNormal) {
  // Parent scale (2, 1, 1) over a child turned 45 degrees shears the box; the face normal is not the
  // stretched local axis but the inverse transpose of it.
  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->SetPosition({0, 0, 10});
  parent->transform()->SetLocalScale({2, 1, 1});
  BoxCollider* box = MakeBox(Vector3::zero, {0, 45, 0}, Vector3::one, parent->transform());
  const float s = std::sqrt(0.5f);
  RaycastHit hit;
  ASSERT_TRUE(box->Raycast(Ray({0.1f, 0, 0}, Vector3::forward), hit));
  EXPECT_NEAR(hit.distance, 10.0f + 0.05f - 0.5f / s, kTol);
  ExpectNear(hit.normal, Vector3(s / 2, 0, -s).normalized(), "sheared face normal");
}

TEST_F(BoxColliderTest, MissesDistanceLimitAndDirection) {
  BoxCollider* box = MakeBox({0, 0, 10});
  RaycastHit hit;
  hit.distance = -7.0f;
  EXPECT_FALSE(box->Raycast(Ray({0.6f, 0, 0}, Vector3::forward), hit)) << "beside the box";
  EXPECT_FALSE(box->Raycast(Ray({0, 0, 0}, Vector3::back), hit)) << "pointing away";
  EXPECT_FALSE(box->Raycast(Ray({0, 0, 0}, Vector3::forward), hit, 9.4f)) << "beyond the limit";
  EXPECT_FALSE(box->Raycast(Ray({0, 0, 0}, Vector3::forward), hit, -1.0f)) << "negative limit";
  EXPECT_FALSE(box->Raycast(Ray({0, 0, 0}, Vector3::zero), hit)) << "no direction";
  EXPECT_EQ(hit.distance, -7.0f) << "a miss leaves the hit untouched";
  EXPECT_TRUE(box->Raycast(Ray({0, 0, 0}, Vector3::forward), hit, 9.5f)) << "the limit is inclusive";
  // A ray starting on the face and going in hits at distance 0.
  EXPECT_TRUE(box->Raycast(Ray({0, 0, 9.5f}, Vector3::forward), hit));
  EXPECT_NEAR(hit.distance, 0.0f, kTol);
}

TEST_F(BoxColliderTest, DisabledColliderAndInactiveObjectGiveNoHit) {
  GameObject* parent = GameObject::Create("Parent");
  BoxCollider* box = MakeBox({0, 0, 10}, Vector3::zero, Vector3::one, parent->transform());
  const Ray ray({0, 0, 0}, Vector3::forward);
  RaycastHit hit;
  box->SetEnabled(false);
  EXPECT_FALSE(box->Raycast(ray, hit));
  box->SetEnabled(true);
  parent->SetActive(false);
  EXPECT_FALSE(box->Raycast(ray, hit));
  parent->SetActive(true);
  EXPECT_TRUE(box->Raycast(ray, hit));
}

TEST_F(BoxColliderTest, FlatBoxesAreHit) {
  // A UI-style box with no depth, and a box flattened by a zero scale.
  BoxCollider* flat = MakeBox({0, 0, 10});
  flat->SetSize({2, 2, 0});
  BoxCollider* squashed = MakeBox({5, 0, 10}, Vector3::zero, {1, 1, 0});
  RaycastHit hit;
  ASSERT_TRUE(flat->Raycast(Ray({0.9f, 0, 0}, Vector3::forward), hit));
  EXPECT_NEAR(hit.distance, 10.0f, kTol);
  ExpectNear(hit.normal, {0, 0, -1}, "flat box normal");
  EXPECT_FALSE(flat->Raycast(Ray({1.1f, 0, 0}, Vector3::forward), hit));
  ASSERT_TRUE(squashed->Raycast(Ray({5.2f, 0, 20}, Vector3::back), hit));
  EXPECT_NEAR(hit.distance, 10.0f, kTol);
  ExpectNear(hit.normal, {0, 0, 1}, "squashed box normal");
  EXPECT_FALSE(squashed->Raycast(Ray({5.6f, 0, 20}, Vector3::back), hit));
}

TEST_F(BoxColliderTest, WorldBoundsFollowTheTransform) {
  BoxCollider* box = MakeBox({1, 2, 3}, {0, 45, 0}, {1, 2, 1});
  box->SetCenter({0, 0.5f, 0});
  const Bounds b = box->bounds();
  const float s = std::sqrt(0.5f);
  ExpectNear(b.center, {1, 3, 3}, "centre");
  ExpectNear(b.extents, {s, 1, s}, "extents");
  box->SetSize({-2, 1, 1});
  ExpectNear(box->size(), {2, 1, 1}, "negative sizes count by their absolute value");
}

TEST_F(BoxColliderTest, AddFittedTakesTheMeshBounds) {
  GameObject* go = GameObject::Create("Ground");
  go->transform()->SetPosition({100, 0, 0});
  auto mesh = std::make_shared<Mesh>("ground");
  const std::vector<Vector3> vertices = {{-1, 0, -2}, {3, 0, -2}, {3, 0, 4}, {-1, 0, 4}};
  mesh->SetVertices(vertices);
  const std::vector<int32_t> triangles = {0, 2, 1, 0, 3, 2};
  mesh->SetTriangles(std::span<const int32_t>(triangles), 0);
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);

  BoxCollider* box = BoxCollider::AddFitted(go);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->gameObject(), go);
  ExpectNear(box->center(), {1, 0, 1}, "centre");
  ExpectNear(box->size(), {4, 0, 6}, "size");
  // The fitted box is in local space: a ray straight down onto the moved ground hits it.
  RaycastHit hit;
  ASSERT_TRUE(box->Raycast(Ray({102, 10, 3}, Vector3::down), hit));
  EXPECT_NEAR(hit.distance, 10.0f, kTol);
  EXPECT_FALSE(box->Raycast(Ray({98, 10, 3}, Vector3::down), hit));

  // Without a mesh: the unit box, and FitToMesh leaves it alone.
  BoxCollider* plain = BoxCollider::AddFitted(GameObject::Create("Plain"));
  ExpectNear(plain->size(), Vector3::one, "unit size");
  ExpectNear(plain->center(), Vector3::zero, "zero centre");
  EXPECT_FALSE(plain->FitToMesh());
  EXPECT_EQ(BoxCollider::AddFitted(nullptr), nullptr);
}

TEST_F(BoxColliderTest, AllLoadedListsEveryLiveBoxColliderInCreationOrder) {
  BoxCollider* a = MakeBox({0, 0, 0});
  BoxCollider* b = MakeBox({1, 0, 0});
  BoxCollider* c = MakeBox({2, 0, 0});
  b->SetEnabled(false);
  c->gameObject()->SetActive(false);
  EXPECT_EQ(BoxCollider::AllLoaded(), (std::vector<BoxCollider*>{a, b, c}));

  Object::Destroy(a->gameObject());  // handles read as none at once, so the list drops it at once
  EXPECT_EQ(BoxCollider::AllLoaded(), (std::vector<BoxCollider*>{b, c}));
  Frames(1);
  EXPECT_EQ(BoxCollider::AllLoaded(), (std::vector<BoxCollider*>{b, c}));
}

TEST_F(BoxColliderTest, StoredHitReadsNoneOnceTheColliderIsGone) {
  BoxCollider* box = MakeBox({0, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(box->Raycast(Ray({0, 0, 0}, Vector3::forward), hit));
  Object::Destroy(box->gameObject());
  EXPECT_EQ(hit.collider.get(), nullptr);
  EXPECT_EQ(hit.transform.get(), nullptr);
}

TEST_F(BoxColliderTest, RegisteredByNameAndReadsSavedFields) {
  RegisterPhysicsComponents();
  std::unique_ptr<Component> made = ComponentRegistry::Create("BoxCollider");
  ASSERT_NE(dynamic_cast<BoxCollider*>(made.get()), nullptr);
  EXPECT_TRUE(ComponentRegistry::IsA(made.get(), "Collider"));
  EXPECT_EQ(ComponentRegistry::Create("Collider"), nullptr) << "the base cannot be made";

  auto* box = static_cast<BoxCollider*>(made.get());
  const nlohmann::json json = {{"enabled", false}, {"center", {1, 2, 3}}, {"size", {4, -5, 0}}};
  box->ReadSavedFields(SavedFields(json, nullptr, "test"));
  EXPECT_FALSE(box->enabled());
  ExpectNear(box->center(), {1, 2, 3}, "centre");
  ExpectNear(box->size(), {4, 5, 0}, "size");
}

}  // namespace
