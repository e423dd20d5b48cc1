/*
 * Checks the scene-wide ray queries Physics::Raycast and Physics::RaycastAll against unit boxes
 * strung along one ray from the world origin towards +z. The tests place boxes with MakeBox, cast
 * kRay and compare the results by object name through Names and NearestName, so a failure prints
 * which box was hit. Together they pin the order of hits, the distance limit, the layer mask and
 * which colliders a query leaves out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class PhysicsTest : public vtest::EngineTest {
 protected:
  // A unit box collider on a new object named after it, at z on the ray's line, on the layer.
  static BoxCollider* MakeBox(const std::string& name, float z, int layer = 0) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({0, 0, z});
    go->SetLayer(layer);
    return go->AddComponent<BoxCollider>();
  }

  // Keeps the order of the hits, because the tests compare order as well as membership.
  static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(h.collider ? h.collider->gameObject()->name() : "<none>");
    return names;
  }

  static std::string NearestName(float maxDistance = Mathf::Infinity, uint32_t mask = Physics::kDefaultRaycastLayers) {
    RaycastHit hit;
    if (!Physics::Raycast(kRay, hit, maxDistance, mask)) return "<none>";
    return hit.collider->gameObject()->name();
  }

  static inline const Ray kRay{Vector3::zero, Vector3::forward};
};

TEST_F(PhysicsTest, NearestHitFirstWhateverTheCreationOrder) {
  MakeBox("far", 15);
  MakeBox("near", 5);
  MakeBox("middle", 10);
  MakeBox("behind", -5);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(kRay, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "near");
  // The unit box at z 5 spans 4.5 to 5.5 and the ray starts at 0, so it enters at 4.5.
  EXPECT_FLOAT_EQ(hit.distance, 4.5f);
  EXPECT_EQ(Names(Physics::RaycastAll(kRay)), (std::vector<std::string>{"near", "middle", "far"}));
  // The limit applies to the entry point: "middle" is entered at 9.5 and stays, "far" at 14.5
  // drops out.
  EXPECT_EQ(Names(Physics::RaycastAll(kRay, 10.0f)), (std::vector<std::string>{"near", "middle"}));
  EXPECT_EQ(NearestName(4.0f), "<none>");
}

TEST_F(PhysicsTest, EqualDistancesGoToTheOlderCollider) {
  MakeBox("first", 5);
  MakeBox("second", 5);
  EXPECT_EQ(NearestName(), "first");
  EXPECT_EQ(Names(Physics::RaycastAll(kRay)), (std::vector<std::string>{"first", "second"}));
}

TEST_F(PhysicsTest, LayerMaskSelectsColliders) {
  MakeBox("ignored", 3, 2);  // "Ignore Raycast"
  MakeBox("layer8", 5, 8);
  MakeBox("default", 10, 0);
  EXPECT_EQ(NearestName(), "layer8") << "the default mask skips layer 2 only";
  EXPECT_EQ(NearestName(Mathf::Infinity, Physics::kAllLayers), "ignored");
  EXPECT_EQ(NearestName(Mathf::Infinity, 1u << 0), "default");
  EXPECT_EQ(NearestName(Mathf::Infinity, 0), "<none>");
  // "layer8" at z 5 lies between the two listed boxes, but its bit is not in the mask.
  EXPECT_EQ(Names(Physics::RaycastAll(kRay, Mathf::Infinity, (1u << 2) | (1u << 0))),
            (std::vector<std::string>{"ignored", "default"}));
}

TEST_F(PhysicsTest, DisabledInactiveAndDestroyedCollidersAreSkipped) {
  BoxCollider* disabled = MakeBox("disabled", 3);
  BoxCollider* inactive = MakeBox("inactive", 4);
  GameObject* parent = GameObject::Create("Parent");
  BoxCollider* underInactiveParent = MakeBox("child", 5);
  underInactiveParent->transform()->SetParent(parent->transform(), true);
  BoxCollider* destroyed = MakeBox("destroyed", 6);
  MakeBox("live", 10);

  disabled->SetEnabled(false);
  inactive->gameObject()->SetActive(false);
  parent->SetActive(false);
  Object::Destroy(destroyed->gameObject());  // skipped from the call on, before the deferred destroy runs
  EXPECT_EQ(NearestName(), "live");
  EXPECT_EQ(Names(Physics::RaycastAll(kRay)), (std::vector<std::string>{"live"}));

  // The box at z 4 still has its own object switched off, so the next nearest is the child at z 5.
  parent->SetActive(true);
  EXPECT_EQ(NearestName(), "child");
  disabled->SetEnabled(true);
  EXPECT_EQ(NearestName(), "disabled");
}

TEST_F(PhysicsTest, NoCollidersNoHit) {
  RaycastHit hit;
  // A marker value, to show that a miss does not write to the hit.
  hit.distance = 42.0f;
  EXPECT_FALSE(Physics::Raycast(kRay, hit));
  EXPECT_EQ(hit.distance, 42.0f);
  EXPECT_TRUE(Physics::RaycastAll(kRay).empty());
}

}  // namespace
