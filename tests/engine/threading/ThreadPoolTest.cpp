/*
 * Tests the thread pool's two separate sides, worker threads and I/O threads, each with its own
 * queue entry point, minimum, maximum and thread count. Work items report back through promises
 * and atomics, and a Gate holds them in place so that thread counts can be read while the threads
 * are known to be busy. The tests follow a pool from lazy start through changes of its limits to
 * Shutdown, which finishes queued work, joins the threads and refuses anything new.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/log/LogCapture.h"
#include "engine/threading/ThreadPool.h"

using engine::LogCapture;
using engine::ThreadPool;

namespace {

// Blocks the work items that wait on it until the test opens it.
class Gate {
 public:
  // Can be called from several work items at once, and returns immediately once the gate is open.
  void Wait() { opened_.wait(); }
  // May be called once per gate; a second set_value on the same promise throws.
  void Open() { promise_.set_value(); }

 private:
  std::promise<void> promise_;
  // Must stay declared after promise_, because members are initialised in declaration order and
  // this one takes its future from it.
  std::shared_future<void> opened_ = promise_.get_future().share();
};

// Blocks without polling. atomic::wait returns at once if the value has already moved on from
// seen, so a Bump between load and wait is not missed; the loop is needed because a wake-up may
// come while the count is still below the target.
void WaitUntilAtLeast(std::atomic<int>& counter, int target) {
  for (int seen = counter.load(); seen < target; seen = counter.load()) counter.wait(seen);
}

// The increment has to come before the notification, or a woken waiter could read the old value
// and sleep again.
void Bump(std::atomic<int>& counter) {
  counter.fetch_add(1);
  counter.notify_all();
}

}  // namespace

TEST(ThreadPool, RunsWorkAndIoOffTheCallingThread) {
  ThreadPool& pool = ThreadPool::Instance();
  EXPECT_EQ(&pool, &ThreadPool::Instance());
  std::promise<std::thread::id> work, io;
  ASSERT_TRUE(pool.QueueWork([&] { work.set_value(std::this_thread::get_id()); }));
  ASSERT_TRUE(pool.QueueIO([&] { io.set_value(std::this_thread::get_id()); }));
  std::thread::id workThread = work.get_future().get();
  std::thread::id ioThread = io.get_future().get();
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_NE(ioThread, std::this_thread::get_id());
  EXPECT_NE(workThread, ioThread);  // the two kinds never share a thread
}

TEST(ThreadPool, StartsThreadsLazilyAndNeverAboveTheMaximum) {
  ThreadPool pool;
  EXPECT_EQ(pool.WorkerThreadCount(), 0);
  EXPECT_EQ(pool.IoThreadCount(), 0);
  ASSERT_TRUE(pool.SetMaxThreads(2, 3));

  Gate gate;
  std::atomic<int> started{0}, finished{0}, running{0}, peak{0};
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(pool.QueueWork([&] {
      int now = running.fetch_add(1) + 1;
      // Raises peak to now if it is higher. A failed exchange reloads p, so the loop ends when
      // this thread has stored its value or another has stored one at least as high.
      for (int p = peak.load(); now > p && !peak.compare_exchange_weak(p, now);) {
      }
      Bump(started);
      gate.Wait();
      running.fetch_sub(1);
      Bump(finished);
    }));
  }
  // Two items now sit at the gate and the other four are queued, so a pool that ignored its limit
  // would show more than 2 threads here.
  WaitUntilAtLeast(started, 2);
  EXPECT_EQ(pool.WorkerThreadCount(), 2);
  EXPECT_EQ(pool.IoThreadCount(), 0);  // worker load starts no I/O thread
  gate.Open();
  WaitUntilAtLeast(finished, 6);
  EXPECT_EQ(peak.load(), 2);
  EXPECT_EQ(pool.WorkerThreadCount(), 2);
}

TEST(ThreadPool, LimitsAreValidatedAsAPairAndLeftUnchangedOnFailure) {
  ThreadPool pool;
  ASSERT_TRUE(pool.SetMaxThreads(4, 4));
  ASSERT_TRUE(pool.SetMinThreads(2, 1));
  struct Case {
    bool max;
    int workers, io;
  };
  const Case refused[] = {{true, 0, 4}, {true, 4, 0}, {true, 1, 4}, {true, 4, -1},
                          {false, -1, 0}, {false, 5, 1}, {false, 2, 5}};
  // The limits in force are max 4/4 and min 2/1. Max 1/4 fails because 1 is below the worker
  // minimum 2, and min 5/1 because 5 is above the worker maximum 4; one bad half refuses the whole
  // pair.
  for (const Case& c : refused) {
    bool ok = c.max ? pool.SetMaxThreads(c.workers, c.io) : pool.SetMinThreads(c.workers, c.io);
    EXPECT_FALSE(ok) << (c.max ? "max " : "min ") << c.workers << "," << c.io;
  }
  int workers = 0, io = 0;
  pool.GetMaxThreads(workers, io);
  EXPECT_EQ(workers, 4);
  EXPECT_EQ(io, 4);
  pool.GetMinThreads(workers, io);
  EXPECT_EQ(workers, 2);
  EXPECT_EQ(io, 1);
}

TEST(ThreadPool, RaisingTheMinimumStartsThreadsAtOnce) {
  ThreadPool pool;
  ASSERT_TRUE(pool.SetMinThreads(3, 2));
  // No work was queued, so these threads come from SetMinThreads alone.
  EXPECT_EQ(pool.WorkerThreadCount(), 3);
  EXPECT_EQ(pool.IoThreadCount(), 2);
}

TEST(ThreadPool, LoweringTheMaximumRetiresSurplusThreadsBeforeTheyTakeMoreWork) {
  ThreadPool pool;
  ASSERT_TRUE(pool.SetMaxThreads(3, 1));
  Gate gate;
  std::atomic<int> started{0};
  for (int i = 0; i < 3; ++i) {
    pool.QueueWork([&] {
      Bump(started);
      gate.Wait();
    });
  }
  WaitUntilAtLeast(started, 3);
  // All three threads are blocked in items here, so the two surplus ones can only leave after the
  // gate opens.
  ASSERT_TRUE(pool.SetMaxThreads(1, 1));

  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<int> aliveSeen;
  std::atomic<int> done{0};
  for (int i = 0; i < 8; ++i) {
    pool.QueueWork([&] {
      {
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        // Read from inside the item: a count of 1 shows that the surplus threads were already gone
        // when it ran, not merely that they retired later.
        aliveSeen.push_back(pool.WorkerThreadCount());
      }
      Bump(done);
    });
  }
  gate.Open();
  WaitUntilAtLeast(done, 8);
  EXPECT_EQ(threads.size(), 1u);
  for (int alive : aliveSeen) EXPECT_EQ(alive, 1);
}

TEST(ThreadPool, AnEscapingExceptionIsLoggedAndTheThreadGoesOn) {
  // Declared before the pool and so destroyed after it, which keeps the capture active as long as
  // pool threads can log.
  LogCapture capture;
  ThreadPool pool;
  // With a single worker, the item queued after the throwing one must run on the same thread if
  // that thread survived, so comparing the two ids proves it.
  ASSERT_TRUE(pool.SetMaxThreads(1, 1));
  std::promise<std::thread::id> first, second;
  std::promise<std::thread::id> after;
  pool.QueueWork([&] {
    first.set_value(std::this_thread::get_id());
    throw std::runtime_error("broken item");
  });
  pool.QueueIO([&] {
    second.set_value(std::this_thread::get_id());
    throw 42;
  });
  pool.QueueWork([&] { after.set_value(std::this_thread::get_id()); });
  EXPECT_EQ(after.get_future().get(), first.get_future().get());
  second.get_future().get();
  pool.Shutdown();  // the I/O item's exception is handled before the join returns
  EXPECT_EQ(capture.Count("broken item"), 1u);
  EXPECT_EQ(capture.Count("ThreadPool (I/O): a work item threw an unknown exception"), 1u);
  EXPECT_EQ(capture.Count(engine::LogType::Exception), 2u);
}

TEST(ThreadPool, ShutdownRunsWhatWasQueuedThenRefusesNewWork) {
  ThreadPool pool;
  ASSERT_TRUE(pool.SetMaxThreads(1, 1));
  Gate gate;
  std::atomic<int> ran{0};
  // Holds the only worker, so the ten work items behind it are still queued when they are counted
  // on to run during shutdown.
  pool.QueueWork([&] { gate.Wait(); });
  for (int i = 0; i < 10; ++i) {
    pool.QueueWork([&] { ran.fetch_add(1); });
    pool.QueueIO([&] { ran.fetch_add(1); });
  }
  // The gate must open before Shutdown, which joins the worker and would otherwise wait forever
  // for the blocked item.
  gate.Open();
  EXPECT_TRUE(pool.Shutdown());
  EXPECT_EQ(ran.load(), 20);
  EXPECT_TRUE(pool.IsShutDown());
  EXPECT_EQ(pool.WorkerThreadCount(), 0);

  bool called = false;
  EXPECT_FALSE(pool.QueueWork([&] { called = true; }));
  EXPECT_FALSE(pool.QueueIO([&] { called = true; }));
  pool.SetMinThreads(1, 1);
  EXPECT_EQ(pool.WorkerThreadCount(), 0);  // no thread starts after shutdown
  EXPECT_TRUE(pool.Shutdown());  // idempotent
  EXPECT_FALSE(called);
}

TEST(ThreadPool, ShutdownFromItsOwnThreadRefusesWorkButDoesNotDeadlock) {
  LogCapture capture;
  ThreadPool pool;
  std::promise<bool> result;
  // A thread can't join itself, so this call returns false, but it still closes the pool to new
  // work.
  pool.QueueWork([&] { result.set_value(pool.Shutdown()); });
  EXPECT_FALSE(result.get_future().get());
  EXPECT_FALSE(pool.QueueWork([] {}));
  EXPECT_TRUE(capture.Contains("own threads"));
  // Also makes sure that the item has finished with the captured locals before they are destroyed.
  EXPECT_TRUE(pool.Shutdown());  // from outside it joins
}

TEST(ThreadPool, EmptyWorkIsRefused) {
  ThreadPool pool;
  EXPECT_FALSE(pool.QueueWork({}));
  EXPECT_FALSE(pool.QueueIO(nullptr));
  EXPECT_EQ(pool.WorkerThreadCount(), 0);
}
