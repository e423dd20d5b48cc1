/*
 * Builds small hierarchies of game objects, sets a local or world pose on one transform and reads
 * the derived pose back from it or from its child. Poses are compared with a tolerance, since
 * rotation arithmetic rounds. The expected vectors rest on one convention: forward is +z, up is
 * +y, and a yaw of 90 turns forward into +x.
 */
#include <cmath>

#include "support/EngineTest.h"

using namespace engine;

namespace {

using TransformTest = vtest::EngineTest;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, WorldFollowsParentPositionRotationScale) {
  Transform* p = GameObject::Create("p")->transform();
  Transform* c = GameObject::Create("c")->transform();
  c->SetParent(p);
  p->SetPosition({10, 0, 0});
  p->SetEulerAngles({0, 90, 0});
  p->SetLocalScale({2, 2, 2});
  c->SetLocalPosition({0, 0, 1});
  // Yaw 90 turns forward into right; scale 2 doubles the offset.
  ExpectNear(c->position(), {12, 0, 0});
  ExpectNear(c->forward(), {1, 0, 0});
  ExpectNear(c->lossyScale(), {2, 2, 2});
  // Undoes the parent's pose by hand: the offset from the parent is (0, 0, 4), the inverse yaw
  // turns +z into -x, and dividing by scale 2 gives local (-2, 0, 0).
  c->SetPosition({10, 0, 4});
  ExpectNear(c->localPosition(), {-2, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseByDefault) {
  Transform* p = GameObject::Create("p")->transform();
  p->SetPosition({1, 2, 3});
  p->SetEulerAngles({0, 45, 0});
  Transform* c = GameObject::Create("c")->transform();
  c->SetPosition({5, 5, 5});
  c->SetParent(p);
  ExpectNear(c->position(), {5, 5, 5});
  Transform* d = GameObject::Create("d")->transform();
  d->SetLocalPosition({1, 0, 0});
  // With false the local numbers stay and the world pose moves instead, the reverse of the default
  // used for c.
  d->SetParent(p, false);
  ExpectNear(d->localPosition(), {1, 0, 0});
}

TEST_F(TransformTest, EulerOrderIsZThenXThenY) {
  Transform* t = GameObject::Create("t")->transform();
  t->SetLocalEulerAngles({90, 90, 0});
  // X first turns forward down; Y then leaves down alone.
  ExpectNear(t->forward(), {0, -1, 0});
  ExpectNear(t->up(), {1, 0, 0});
  // Pitch 90 is the pole of the Euler angles, where recovering them from a rotation magnifies
  // rounding, hence the looser tolerance.
  ExpectNear(t->localEulerAngles(), {90, 90, 0}, 1e-2f);
}

TEST_F(TransformTest, LookAtAndAngleAxis) {
  Transform* t = GameObject::Create("t")->transform();
  t->SetPosition({0, 0, 0});
  t->LookAt(Vector3{0, 0, -5});
  ExpectNear(t->forward(), {0, 0, -1});
  t->SetRotation(Quaternion::AngleAxis(90, Vector3::up));
  ExpectNear(t->forward(), {1, 0, 0});
  const Vector3 before = t->eulerAngles();
  t->LookAt(t->position());  // no direction: unchanged
  ExpectNear(t->eulerAngles(), before);
}

TEST_F(TransformTest, ChangedMarkReachesDescendants) {
  Transform* p = GameObject::Create("p")->transform();
  Transform* c = GameObject::Create("c")->transform();
  c->SetParent(p);
  p->SetHasChanged(false);
  c->SetHasChanged(false);
  p->SetLocalPosition({1, 0, 0});
  EXPECT_TRUE(p->hasChanged());
  EXPECT_TRUE(c->hasChanged());
  // Only the child's mark is cleared. The parent is still marked from the first move, so the
  // second move must reach the child even through a parent that already carries the mark.
  c->SetHasChanged(false);
  p->SetLocalPosition({2, 0, 0});
  EXPECT_TRUE(c->hasChanged());
  ExpectNear(c->position(), {2, 0, 0});
}

TEST_F(TransformTest, PointAndDirectionRoundTrips) {
  Transform* t = GameObject::Create("t")->transform();
  t->SetPosition({3, -1, 2});
  t->SetEulerAngles({10, 20, 30});
  // Unequal scales combined with a rotation make the order of the steps matter: an inverse that
  // undid them in the wrong order would not return p.
  t->SetLocalScale({2, 3, 4});
  const Vector3 p{0.5f, 1.5f, -2};
  ExpectNear(t->InverseTransformPoint(t->TransformPoint(p)), p);
  ExpectNear(t->InverseTransformDirection(t->TransformDirection(p)), p);
  ExpectNear(t->InverseTransformVector(t->TransformVector(p)), p);
}

}  // namespace
