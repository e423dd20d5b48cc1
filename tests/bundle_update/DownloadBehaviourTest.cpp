/*
 * Runs a download scheduler against a loopback HTTP server and checks how many workers it starts,
 * in what order, and what it counts. Requests are answered on the server's side, where a name
 * either passes at once or is held at a gate, so a test can freeze transfers and inspect the
 * scheduler between frames. Tests enqueue bundles, step frames, then read the scheduler's lists
 * and the completions gathered by the callback. A name should be let through before its request
 * arrives, because the handler looks it up just once, on arrival.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "UpdateFixture.h"
#include "bundle_update/DownloadBehaviour.h"
#include "bundle_update/DownloadQueue.h"
#include "bundle_update/RunningTask.h"

using updatetest::DownloadInfo;
using Type = DownloadInfo::Type;

namespace {

// A content network whose answers wait at the gate, except for the names let through.
class DownloadBehaviourTest : public updatetest::UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    // Set before the server starts and not changed afterwards, so the handler can read it without
    // the lock.
    bundle_ = updatetest::LzmaOf("bundle bytes");
    server_.server().Get(R"(/android/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      bool fast;
      {
        // The lock covers only the bookkeeping and ends before the gate. Held across the wait, it
        // would block LetThrough and Arrived on the test's side while a request is parked.
        std::lock_guard<std::mutex> lock(mutex_);
        arrived_.push_back(name);
        fast = fast_.count(name) > 0;
      }
      if (!fast) server_.gate().Pass();
      res.set_content(bundle_, "application/octet-stream");
    });
    ASSERT_TRUE(server_.Start());
    BaseDefine::SetCDNPath(server_.Url("/"));
  }
  // Before the members its handler uses go.
  void TearDown() override {
    server_.Stop();
    UpdateTest::TearDown();
  }

  void LetThrough(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    fast_.insert(name);
  }
  size_t Arrived() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrived_.size();
  }

  void Enqueue(DownloadBehaviour* scheduler, const std::string& bundle, uint32_t priority, uint32_t size = 10) {
    // Priorities below 10 are flagged as required, the rest as background: 5 gives true, 20 gives
    // false. The callback writes completed_ without the mutex, which guards only what the server
    // handler shares.
    scheduler->EnqueueDownload(
        Info(bundle, priority, Type::Download, std::nullopt, std::nullopt, size),
        [this](const std::string& name, uint32_t p) { completed_.emplace_back(name, p); }, priority < 10);
  }
  std::vector<std::string> Running(DownloadBehaviour* scheduler) const {
    std::vector<std::string> names;
    for (const auto& worker : scheduler->runningTasks) {
      // A worker between tasks shows as "-", so the list keeps one entry per worker in the order
      // of runningTasks.
      names.push_back(worker->currentTask ? worker->currentTask->BundleName() : "-");
    }
    return names;
  }
  bool Completed(const std::string& name) const {
    return std::any_of(completed_.begin(), completed_.end(), [&](const auto& c) { return c.first == name; });
  }

  vtest::LoopbackHttpServer server_;
  std::string bundle_;
  std::mutex mutex_;
  std::set<std::string> fast_;
  // Grows by one for each matching request and is not cleared within a test, so a test that runs
  // several rounds compares against an earlier count.
  std::vector<std::string> arrived_;
  std::vector<std::pair<std::string, uint32_t>> completed_;
};

TEST_F(DownloadBehaviourTest, ParallelLimitFollowsTheKindOfNetwork) {
  struct Case {
    engine::NetworkReachability reachability;
    int limit;
    size_t firstFrame;  // a pass starts about half of the free slots
  } cases[] = {
      {engine::NetworkReachability::ReachableViaLocalAreaNetwork, 3, 2},
      {engine::NetworkReachability::ReachableViaCarrierDataNetwork, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    engine::Reachability::Set(c.reachability);
    // Requests of the earlier case are still counted: the first case leaves 3, so the second waits
    // for 3 + 2 = 5.
    const size_t before = Arrived();
    DownloadBehaviour* scheduler = MakeScheduler();
    EXPECT_EQ(scheduler->parallelLimit, c.limit);
    engine::Reachability::Set(engine::NetworkReachability::ReachableViaLocalAreaNetwork);  // read once, at creation
    // Five tasks exceed both limits, so the limit and not the supply of work decides how many
    // workers run. None is let through, which keeps every started worker busy.
    for (int i = 0; i < 5; ++i) Enqueue(scheduler, "b" + std::to_string(i), 0);
    Frames(1);
    EXPECT_EQ(scheduler->runningTasks.size(), c.firstFrame);
    Frames(5);
    EXPECT_EQ(scheduler->runningTasks.size(), static_cast<size_t>(c.limit));
    ASSERT_TRUE(vtest::FramesUntil([&] { return Arrived() == before + c.limit; }));
    EXPECT_TRUE(completed_.empty());
    engine::Object::DestroyImmediate(scheduler->gameObject());  // its workers and transfers end with it
    // Frees the handlers still parked for this case, one for each request that arrived.
    server_.gate().Release(c.limit);
  }
}

TEST_F(DownloadBehaviourTest, MadeOfflineItWaitsForTheNetworkWithTheToastThenReadsTheLimit) {
  engine::Reachability::Set(engine::NetworkReachability::NotReachable);
  DownloadBehaviour* scheduler = MakeScheduler();
  EXPECT_EQ(scheduler->parallelLimit, 0);
  for (int i = 0; i < 3; ++i) {
    LetThrough("b" + std::to_string(i));
    Enqueue(scheduler, "b" + std::to_string(i), 0);
  }
  Frames(1);
  EXPECT_EQ(toasts_, std::vector<std::string>{"No network"});
  // One frame and then 20 seconds reach the repeat at 11 s but not another at 22 s, hence exactly
  // two toasts.
  Frames(20, 1.0f);
  EXPECT_EQ(toasts_.size(), 2u) << "again after 11 s";
  EXPECT_TRUE(scheduler->runningTasks.empty());
  EXPECT_EQ(Arrived(), 0u);

  // Back on mobile data: the limit is read then, and the queue drains.
  engine::Reachability::Set(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  Frames(2, 1.0f);
  EXPECT_EQ(scheduler->parallelLimit, 2);
  // An upper bound only, since these bundles pass the gate at once and a worker may already have
  // finished.
  EXPECT_LE(scheduler->runningTasks.size(), 2u);
  ASSERT_TRUE(vtest::FramesUntil([&] { return completed_.size() == 3; }));
  EXPECT_EQ(toasts_.size(), 2u);
}

TEST_F(DownloadBehaviourTest, LowerPrioritiesFirstAndBackgroundWaitsForTheOldestRequiredWorker) {
  DownloadBehaviour* scheduler = MakeScheduler();
  LetThrough("zero");
  Enqueue(scheduler, "twenty", 20);
  Enqueue(scheduler, "zero", 0);
  Enqueue(scheduler, "five", 5);
  Enqueue(scheduler, "twenty2", 20);
  // The list holds one queue per distinct priority, sorted upwards: 20, 0, 5, 20 becomes 0, 5, 20.
  std::vector<uint32_t> order;
  for (const auto& q : scheduler->queueList) order.push_back(q->priority);
  EXPECT_EQ(order, (std::vector<uint32_t>{0, 5, 20}));

  Frames(1);
  EXPECT_EQ(Running(scheduler), (std::vector<std::string>{"zero", "five"}));
  ASSERT_TRUE(vtest::FramesUntil([&] { return Completed("zero"); }));
  Frames(3);
  // Free slots, but the oldest worker brings a required bundle.
  EXPECT_EQ(Running(scheduler), (std::vector<std::string>{"five"}));

  // The request for "five" may or may not have reached the server. Letting the name through serves
  // one still to come, and the release serves one already waiting at the gate.
  LetThrough("five");
  server_.gate().Release(1);
  ASSERT_TRUE(vtest::FramesUntil([&] { return Completed("five"); }));
  Frames(1);
  // The oldest worker now runs a background bundle, so the next may start beside it.
  EXPECT_EQ(Running(scheduler), (std::vector<std::string>{"twenty", "twenty2"}));
  EXPECT_EQ(completed_, (std::vector<std::pair<std::string, uint32_t>>{{"zero", 0}, {"five", 5}}));
}

TEST_F(DownloadBehaviourTest, TwoWorkersDrainOneQueueAndTheSchedulerSwitchesItselfOff) {
  engine::Reachability::Set(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  DownloadBehaviour* scheduler = MakeScheduler();
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) {
    names.push_back("t" + std::to_string(i));
    LetThrough(names.back());
    Enqueue(scheduler, names.back(), 3);
  }
  std::set<const RunningTask*> workers;
  size_t most = 0;
  ASSERT_TRUE(vtest::FramesUntil([&] {
    for (const auto& w : scheduler->runningTasks) workers.insert(w.get());
    most = std::max(most, scheduler->runningTasks.size());
    return completed_.size() == 5;
  }));
  EXPECT_EQ(most, 2u);
  // Two distinct workers for five bundles shows that a worker goes on to further tasks instead of
  // ending after its first.
  EXPECT_EQ(workers.size(), 2u);
  std::vector<std::string> done;
  for (const auto& c : completed_) done.push_back(c.first);
  // Two workers may finish in any order, so the names are sorted before comparing; names is
  // already in order.
  std::sort(done.begin(), done.end());
  EXPECT_EQ(done, names);
  // The server sends the LZMA form, so finding the plain text on disk shows that the bundle was
  // unpacked too.
  for (const std::string& name : names) EXPECT_EQ(updatetest::ReadFile(Local(name)), "bundle bytes");

  Frames(2);
  EXPECT_FALSE(scheduler->enabled());
  EXPECT_EQ(scheduler->totalCount, 0);
  EXPECT_TRUE(scheduler->queueByPriority.empty());
  Enqueue(scheduler, "later", 3);
  EXPECT_TRUE(scheduler->enabled());
}

TEST_F(DownloadBehaviourTest, SizesCountWaitingTasksAndProgressMovesPerEmptiedQueue) {
  DownloadBehaviour* scheduler = MakeScheduler();
  Enqueue(scheduler, "a", 0, 100);
  Enqueue(scheduler, "b", 0, 200);
  Enqueue(scheduler, "c", 5, 50);
  Enqueue(scheduler, "d", 20, 1000);
  // The argument is the highest priority included: 100 + 200 + 50 = 350 up to 9, and 1350 once "d"
  // at 20 counts as well.
  EXPECT_EQ(scheduler->GetDownloadSize(9), 350u);
  EXPECT_EQ(scheduler->GetDownloadSize(100), 1350u);
  EXPECT_EQ(scheduler->GetRequiredTasksCount(9), 3);
  EXPECT_EQ(scheduler->GetRequiredTasksCount(4), 2);
  EXPECT_EQ(scheduler->GetTotalTasksCount(), 4);
  EXPECT_EQ(scheduler->queueByPriority.at(0)->TasksName(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(scheduler->WholeProcess(), 0.0f);

  Frames(1);  // both tasks of priority 0 taken, their queue still listed
  EXPECT_EQ(scheduler->GetDownloadSize(9), 50u);
  EXPECT_EQ(scheduler->WholeProcess(), 0.0f);
  EXPECT_EQ(scheduler->RequiredProcess(), 0.0f);
  Frames(1);  // the emptied queue leaves the list as the next worker takes "c"
  // Progress counts tasks in queues that have left the list, not finished transfers; nothing has
  // completed here. "a" and "b" are gone while "c" and "d" remain listed, so 1 - 2/4 = 0.5. Among
  // the three required tasks only "c" remains, giving 1 - 1/3.
  EXPECT_FLOAT_EQ(scheduler->WholeProcess(), 0.5f);
  EXPECT_FLOAT_EQ(scheduler->RequiredProcess(), 1.0f - 1.0f / 3.0f);
  EXPECT_EQ(scheduler->GetDownloadSize(9), 0u);
  EXPECT_EQ(scheduler->GetRequiredTasksCount(9), 3) << "counts never go down";
}

TEST_F(DownloadBehaviourTest, ClearWithWorkersRunningStopsThemAndTheNextRunCountsOnlyItsOwn) {
  DownloadBehaviour* scheduler = MakeScheduler();
  for (const char* name : {"old1", "old2", "old3"}) Enqueue(scheduler, name, 0);
  Frames(2);
  ASSERT_EQ(scheduler->runningTasks.size(), 3u);
  // Waits until all three transfers are really in flight, so that Clear has to break off live
  // requests.
  ASSERT_TRUE(vtest::FramesUntil([&] { return Arrived() == 3; }));
  // This copy shares ownership, so the workers outlive the emptied list and their routines can
  // still be checked.
  std::vector<std::shared_ptr<RunningTask>> old = scheduler->runningTasks;

  scheduler->Clear();
  EXPECT_TRUE(scheduler->runningTasks.empty());
  EXPECT_EQ(scheduler->totalCount, 0);
  EXPECT_EQ(scheduler->requiredCount, 0);
  for (const auto& worker : old) EXPECT_TRUE(worker->routine().done());

  LetThrough("new1");
  LetThrough("new2");
  Enqueue(scheduler, "new1", 0);
  Enqueue(scheduler, "new2", 0);
  EXPECT_EQ(scheduler->GetRequiredTasksCount(9), 2);
  size_t most = 0;
  ASSERT_TRUE(vtest::FramesUntil([&] {
    most = std::max(most, scheduler->runningTasks.size());
    return completed_.size() == 2;
  }));
  EXPECT_LE(most, 2u);
  server_.gate().Open();  // the old transfers were abandoned: nothing of them arrives
  // Gives a late answer time to show up as an extra completion or a file before both are ruled
  // out.
  Frames(10, 0.5f);
  std::sort(completed_.begin(), completed_.end());
  EXPECT_EQ(completed_, (std::vector<std::pair<std::string, uint32_t>>{{"new1", 0}, {"new2", 0}}));
  EXPECT_FALSE(updatetest::Exists(Local("old1")));
}

}  // namespace
