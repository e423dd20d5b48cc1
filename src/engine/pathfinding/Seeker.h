#pragma once
// The searcher component of the grid path search: one search at a time from a point to a point, answered
// to the subscribed callbacks in a later frame on the main thread. Searches run on the grid graph the map
// installs; a search function set instead takes its place (tests). With neither, every search fails.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"
#include "engine/pathfinding/GridGraph.h"
#include "engine/pathfinding/PathResult.h"

namespace engine {

class Seeker : public Behaviour {
 public:
  using Callback = std::function<void(const std::shared_ptr<PathResult>&)>;
  // Fills the points from `from` to `to`; false when there is no way.
  using SearchFunction = std::function<bool(const Vector3& from, const Vector3& to, std::vector<Vector3>& points)>;

  // Answers the id to unsubscribe with.
  int AddPathCallback(Callback callback);
  void RemovePathCallback(int id);

  // Starts a search, aborting the running one; the answer comes in the next frame.
  std::shared_ptr<PathResult> StartPath(const Vector3& from, const Vector3& to);
  // No search is running.
  bool IsDone() const { return pending_ == nullptr; }
  // Ends the running search: its result is marked as failed and never answered.
  void CancelCurrentPathRequest();

  // A search used by every seeker in place of the graph; null goes back to the graph.
  static void SetSearchFunction(SearchFunction search);
  // The graph every seeker searches; null removes it.
  static void SetGraph(std::shared_ptr<const GridGraph> graph);
  static const std::shared_ptr<const GridGraph>& Graph() { return graph_; }

  // Answers the running search.
  void Update() override;

 private:
  struct Subscriber {
    int id;
    Callback callback;
  };
  std::vector<Subscriber> callbacks_;
  int nextId_ = 1;
  std::shared_ptr<PathResult> pending_;
  static inline SearchFunction search_;
  static inline std::shared_ptr<const GridGraph> graph_;
};

}  // namespace engine
