/*
 * Holds at most one pending search and answers it in Update. StartPath only records the two ends;
 * Update then runs the whole search in one go, with the shared search function or else the shared
 * graph, and hands the result to the callbacks, failed or not.
 */
#include "engine/pathfinding/Seeker.h"

#include "engine/log/Log.h"

namespace engine {

int Seeker::AddPathCallback(Callback callback) {
  const int id = nextId_++;
  callbacks_.push_back({id, std::move(callback)});
  return id;
}

void Seeker::RemovePathCallback(int id) {
  std::erase_if(callbacks_, [id](const Subscriber& s) { return s.id == id; });
}

std::shared_ptr<PathResult> Seeker::StartPath(const Vector3& from, const Vector3& to) {
  CancelCurrentPathRequest();
  pending_ = std::make_shared<PathResult>();
  pending_->startPoint = from;
  pending_->endPoint = to;
  return pending_;
}

void Seeker::CancelCurrentPathRequest() {
  if (pending_ == nullptr) return;
  // The caller may still hold this result; the flag is how it learns that the search was dropped.
  pending_->error = true;
  pending_.reset();
}

void Seeker::SetSearchFunction(SearchFunction search) { search_ = std::move(search); }

void Seeker::SetGraph(std::shared_ptr<const GridGraph> graph) { graph_ = std::move(graph); }

void Seeker::Update() {
  if (pending_ == nullptr) return;
  // Taken out before the callbacks run, so one that calls StartPath queues a new search without
  // marking this result as failed.
  std::shared_ptr<PathResult> result = std::move(pending_);
  pending_.reset();
  if (search_) {
    result->error = !search_(result->startPoint, result->endPoint, result->vectorPath);
  } else if (graph_) {
    result->error = !graph_->FindPath(result->startPoint, result->endPoint, result->vectorPath);
  } else {
    Log::Warning("Seeker: no graph to search on");
    result->error = true;
  }
  // Callbacks may subscribe or unsubscribe while they run.
  const std::vector<Subscriber> callbacks = callbacks_;
  for (const Subscriber& s : callbacks) s.callback(result);
}

}  // namespace engine
