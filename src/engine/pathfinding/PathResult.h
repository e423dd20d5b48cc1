#pragma once
// One answer of the grid path search: its kind, error flag, the points from start to end and the points
// that were asked for. Owners claim a result to keep it; the search recycles a result once every claim
// is released.
#include <algorithm>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

enum class PathKind { PointToPoint, Other };

class PathResult {
 public:
  PathKind kind = PathKind::PointToPoint;
  bool error = false;
  std::vector<Vector3> vectorPath;
  Vector3 startPoint;
  Vector3 endPoint;

  void Claim(const void* owner) { claims_.push_back(owner); }
  // A release by an owner that holds no claim is ignored.
  void Release(const void* owner) {
    auto it = std::find(claims_.begin(), claims_.end(), owner);
    if (it == claims_.end()) return;
    claims_.erase(it);
    if (claims_.empty()) recycled_ = true;
  }
  int claims() const { return static_cast<int>(claims_.size()); }
  // Claimed once and released by all: the search may reuse it, its contents are no longer the owner's.
  bool recycled() const { return recycled_; }

 private:
  std::vector<const void*> claims_;
  bool recycled_ = false;
};

}  // namespace engine
