#pragma once
// Moves one soldier figure along a path from the searcher (engine::Seeker) on its object: steers with a
// look-ahead point, slows down near the end, reports its position to the script's "Update" about twenty
// times a second and calls "OnTargetReached" on arrival. Script-bound (LuaBehaviour).
#include <memory>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/pathfinding/PathResult.h"
#include "engine/pathfinding/Seeker.h"
#include "script_host/LuaBehaviour.h"

class SoldierPath : public LuaBehaviour {
 public:
  static constexpr float ReportInterval = 0.05f;
  static constexpr float RecentPassTime = 0.3f;
  // Most steering steps of the catch-up walk when a path arrives.
  static constexpr int kMaxCatchUpSteps = 4096;

  // Script-set tuning.
  bool canMove = true;
  bool canSearch = true;  // kept for the scripts only
  bool closestOnPathCheck = true;
  float endReachedDistance = 0.2f;
  float forwardLook = 1.0f;
  float pickNextWaypointDist = 2.0f;
  float slowdownDistance = 0.6f;
  float speed = 3.0f;
  engine::Vector3 target;
  float turningSpeed = 5.0f;

  // A search from the figure to `target`; remembered for the next enable while disabled, ignored while
  // one runs.
  void SearchPath();

  // The completion of a search.
  void OnPathReady(const std::shared_ptr<engine::PathResult>& result);
  // The velocity towards the steering point from p; zero on arrival or without a path.
  engine::Vector3 SteerVelocity(const engine::Vector3& p);
  // Up to forwardLook ahead of p's nearest point on the segment a-b, less the further p is off it.
  engine::Vector3 LookAheadPoint(const engine::Vector3& p, const engine::Vector3& a, const engine::Vector3& b) const;
  // Turns the figure about the vertical axis towards the direction.
  void TurnTowards(const engine::Vector3& direction);

  engine::Vector3 GetFeetPosition() const;
  static float XZSqrMagnitude(const engine::Vector3& a, const engine::Vector3& b);

  // State, for tests.
  const std::shared_ptr<engine::PathResult>& followedPath() const { return followedPath_; }
  int waypoint() const { return waypoint_; }
  bool searchAllowed() const { return searchAllowed_; }
  bool searchPending() const { return searchPending_; }
  float reportTimer() const { return reportTimer_; }
  const engine::Vector3& steerPoint() const { return steerPoint_; }

  void Awake() override;
  void OnEnable() override;
  // Moves the figure and reports its position; the script's own per-frame call does not happen.
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ReleaseFollowed();

  bool searchAllowed_ = true;
  bool searchPending_ = false;
  int waypoint_ = 0;
  engine::Vector3 lastPassPosition_;
  float lastPassTime_ = -9999.0f;
  float minSpeedFactor_ = 0.7f;
  std::shared_ptr<engine::PathResult> followedPath_;
  engine::Ref<engine::Seeker> searcher_;
  int callbackId_ = 0;
  engine::Vector3 steerDirection_;
  engine::Vector3 steerPoint_;
  float reportTimer_ = 0.0f;
};
