/*
 * Asks the searcher for a path and walks the figure along it frame by frame. SearchPath starts one
 * search at a time, OnPathReady takes over the answer, and Update moves the figure by the velocity
 * SteerVelocity works out. SteerVelocity also advances the waypoint and ends the path on arrival,
 * so calling it changes state. A followed path is claimed when it arrives and given back through
 * ReleaseFollowed.
 */
#include "march/SoldierPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "foundation/MathUtils.h"

using engine::Vector3;

void SoldierPath::Awake() {
  searcher_ = GetComponent<engine::Seeker>();
  LuaBehaviour::Awake();
}

void SoldierPath::OnEnable() {
  searchAllowed_ = true;
  lastPassPosition_ = GetFeetPosition();
  // The zero id marks that no callback is registered, so enabling twice does not add a second one.
  if (engine::Seeker* s = searcher_.get(); s != nullptr && callbackId_ == 0)
    callbackId_ = s->AddPathCallback([this](const std::shared_ptr<engine::PathResult>& r) { OnPathReady(r); });
  LuaBehaviour::OnEnable();
  // Runs after the callback is in place, so the answer to a remembered search is heard.
  if (searchPending_) SearchPath();
}

void SoldierPath::SearchPath() {
  if (!isActiveAndEnabled()) {
    searchPending_ = true;
    return;
  }
  if (searchAllowed_) {
    if (engine::Seeker* s = searcher_.get()) {
      searchAllowed_ = false;
      s->StartPath(GetFeetPosition(), target);
    }
  }
  // Cleared even when a search was already running: that request is dropped, not queued.
  searchPending_ = false;
}

void SoldierPath::OnPathReady(const std::shared_ptr<engine::PathResult>& result) {
  if (result == nullptr) return;
  if (result->kind != engine::PathKind::PointToPoint) {
    // Only point-to-point paths are followed; the answer is dropped.
    engine::Log::Error("SoldierPath: only point-to-point paths are handled");
    return;
  }
  searchAllowed_ = true;
  result->Claim(this);
  if (result->error) {
    result->Release(this);
    return;
  }
  // The old path is given up only now, so a failed search leaves the figure on it.
  ReleaseFollowed();
  followedPath_ = result;
  waypoint_ = 0;
  if (!closestOnPathCheck) return;
  // Starts from the last waypoint pass if that was under 0.3 seconds ago, otherwise from where the
  // search began.
  Vector3 s = engine::Time::time() - lastPassTime_ < RecentPassTime ? lastPassPosition_ : result->startPoint;
  const Vector3 d = GetFeetPosition() - s;
  const float length = d.magnitude();
  // At most kMaxCatchUpSteps: a tiny pick distance (the scripts set it) would make millions of steps here,
  // and a length that is no number none.
  const float steps = pickNextWaypointDist > 0.0f ? length / pickNextWaypointDist : 0.0f;
  const int n = steps >= static_cast<float>(kMaxCatchUpSteps) ? kMaxCatchUpSteps
                : steps > 0.0f                                 ? static_cast<int>(steps)
                                                               : 0;
  const Vector3 step = d.normalized();
  // Walk the waypoints the figure has already passed.
  for (int i = 0; i <= n; ++i) {
    // Called only to advance waypoint_; the velocity is discarded. If this reaches the end, the
    // path is released and the remaining calls return at once.
    SteerVelocity(s);
    s += step;
  }
}

Vector3 SoldierPath::SteerVelocity(const Vector3& p) {
  if (followedPath_ == nullptr || followedPath_->vectorPath.empty()) return Vector3();
  std::vector<Vector3>& points = followedPath_->vectorPath;
  // A single point gets the current position in front of it, so that there is a segment to steer
  // along.
  if (points.size() == 1) points.insert(points.begin(), p);
  const int count = static_cast<int>(points.size());
  // At least 1, because the segment starts at waypoint_ - 1; a new path's 0 becomes 1 here.
  waypoint_ = std::max(std::min(waypoint_, count - 1), 1);
  const float pick2 = pickNextWaypointDist * pickNextWaypointDist;
  // The last waypoint is not passed by pick distance; arrival is decided by endReachedDistance
  // below.
  while (waypoint_ < count - 1 && XZSqrMagnitude(p, points[static_cast<size_t>(waypoint_)]) < pick2) {
    lastPassPosition_ = p;
    lastPassTime_ = static_cast<float>(engine::Time::time());
    ++waypoint_;
  }
  const Vector3 t =
      LookAheadPoint(p, points[static_cast<size_t>(waypoint_ - 1)], points[static_cast<size_t>(waypoint_)]);
  const Vector3 d = t - p;
  const float dist = d.magnitude();
  // Measured to the look-ahead point: 0.3 away with a slowdown distance of 0.6 gives half speed.
  const float slow = slowdownDistance > 0.0f ? std::clamp(dist / slowdownDistance, 0.0f, 1.0f) : 1.0f;
  steerDirection_ = d;
  steerPoint_ = t;
  if (waypoint_ == count - 1 && dist <= endReachedDistance) {
    if (followedPath_ != nullptr) {
      // Released before the script is called, so arrival is reported once per path. points refers
      // into that path and must not be read afterwards.
      ReleaseFollowed();
      CallMethod("OnTargetReached");
    }
    return Vector3();
  }
  const Vector3 u = d.normalized();
  const Vector3 f = transform()->forward();
  // Facing away from the steering point still leaves 0.7 of the speed, so 3 becomes 2.1.
  float v = speed * std::max(Vector3::Dot(u, f), minSpeedFactor_) * slow;
  const float dt = engine::Time::deltaTime();
  // One frame never covers more than half the remaining distance.
  if (dt > 0.0f) v = std::clamp(v, 0.0f, dist / (2.0f * dt));
  return u * v;
}

Vector3 SoldierPath::LookAheadPoint(const Vector3& p, const Vector3& a, const Vector3& b) const {
  const Vector3 ab = b - a;
  const float length = ab.magnitude();
  if (length == 0.0f) return a;
  const float c = std::clamp(Vector3::Dot(p - a, ab) / (length * length), 0.0f, 1.0f);
  const Vector3 q = a + ab * c;
  const float e = (q - p).magnitude();
  // Being off the segment uses up look-ahead: with forwardLook 1 and p 0.4 away, 0.6 remains,
  // which is 0.2 of a segment of length 3. The clamp below keeps the point from going past b.
  const float ahead = std::clamp(forwardLook - e, 0.0f, std::max(forwardLook, 0.0f));
  const float c2 = std::clamp(c + ahead / length, 0.0f, 1.0f);
  return a + ab * c2;
}

void SoldierPath::Update() {
  const float dt = engine::Time::deltaTime();
  if (canMove && followedPath_ != nullptr) {
    const Vector3 velocity = SteerVelocity(GetFeetPosition());
    transform()->SetPosition(GetFeetPosition() + velocity * dt);
  }
  reportTimer_ += dt;
  if (reportTimer_ > ReportInterval) {
    if (updateFunction.valid()) luaTable->Invoke(updateFunction, engine::LuaValue(GetFeetPosition()));
    // Spread the reports of many soldiers over frames.
    reportTimer_ = MathUtils::Random(0.01f);
  }
}

void SoldierPath::OnDisable() {
  if (engine::Seeker* s = searcher_.get()) {
    s->RemovePathCallback(callbackId_);
    callbackId_ = 0;
    // A search cut off by disabling is marked pending so that OnEnable starts it again. With no
    // search running, the followed path is kept and resumes.
    if (!s->IsDone()) {
      s->CancelCurrentPathRequest();
      searchAllowed_ = true;
      searchPending_ = true;
      ReleaseFollowed();
    }
  }
  LuaBehaviour::OnDisable();
}

void SoldierPath::OnDestroy() {
  LuaBehaviour::OnDestroy();
  ReleaseFollowed();
}

void SoldierPath::TurnTowards(const Vector3& direction) {
  if (direction == Vector3()) return;
  engine::Transform* t = transform();
  const engine::Quaternion turned = engine::Quaternion::Slerp(
      t->rotation(), engine::Quaternion::LookRotation(direction), turningSpeed * engine::Time::deltaTime());
  // Only the turn about the vertical axis is kept, so a sloping direction does not tilt the
  // figure.
  t->SetRotation(engine::Quaternion::Euler(0.0f, turned.eulerAngles().y, 0.0f));
}

Vector3 SoldierPath::GetFeetPosition() const { return transform()->position(); }

float SoldierPath::XZSqrMagnitude(const Vector3& a, const Vector3& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return dx * dx + dz * dz;
}

// Balances the Claim in OnPathReady; the reset makes a second call do nothing.
void SoldierPath::ReleaseFollowed() {
  if (followedPath_ == nullptr) return;
  followedPath_->Release(this);
  followedPath_.reset();
}
