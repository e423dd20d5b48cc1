/*
 * Exercises the hand-over of work to one marked thread: Post only stores an item, and Drain, on
 * the thread that called MainThread::Set, runs the stored items in order and returns their number.
 * Each test that drains marks its own thread first, because Drain refuses to run elsewhere.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/LogCapture.h"
#include "engine/threading/MainThreadQueue.h"

using engine::LogCapture;
using engine::MainThread;
using engine::MainThreadQueue;

TEST(MainThreadQueue, WorkPostedFromOtherThreadsRunsOnlyInDrainInOrderOnTheDrainingThread) {
  MainThread::Set();
  MainThreadQueue queue;
  std::vector<int> order;
  std::vector<std::thread::id> ranOn;
  std::thread poster([&] {
    for (int i = 0; i < 5; ++i) {
      queue.Post([&, i] {
        order.push_back(i);
        ranOn.push_back(std::this_thread::get_id());
      });
    }
  });
  // After the join all five items are posted, so an empty order shows that Post itself ran none of
  // them.
  poster.join();
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(queue.Pending(), 5u);
  EXPECT_EQ(queue.Drain(), 5u);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(queue.Drain(), 0u);
}

TEST(MainThreadQueue, WorkPostedDuringADrainWaitsForTheNextOne) {
  MainThread::Set();
  MainThreadQueue queue;
  std::vector<std::string> log;
  queue.Post([&] {
    log.push_back("first");
    // Lands in the queue while Drain is running, so it counts towards the next call: 2 now, then
    // 1. An item that reposts itself therefore can't keep one drain going forever.
    queue.Post([&] { log.push_back("posted inside"); });
  });
  queue.Post([&] { log.push_back("second"); });
  EXPECT_EQ(queue.Drain(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(log.back(), "posted inside");
}

TEST(MainThreadQueue, AThrowingItemIsLoggedAndTheRestStillRun) {
  MainThread::Set();
  LogCapture capture;
  MainThreadQueue queue;
  int ran = 0;
  queue.Post([] { throw std::runtime_error("bad answer"); });
  // Not derived from std::exception, so it has no message to log, yet it still counts as an
  // Exception entry and as one of the 3 drained items.
  queue.Post([] { throw 7; });
  queue.Post([&] { ++ran; });
  EXPECT_EQ(queue.Drain(), 3u);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(capture.Count("bad answer"), 1u);
  EXPECT_EQ(capture.Count(engine::LogType::Exception), 2u);
}

TEST(MainThreadQueue, OnlyTheMarkedThreadIsMainAndOnlyItMayDrain) {
  MainThread::Set();
  EXPECT_TRUE(MainThread::IsSet());
  EXPECT_TRUE(MainThread::IsCurrent());
  LogCapture capture;
  MainThreadQueue queue;
  int ran = 0;
  queue.Post([&] { ++ran; });
  bool otherIsMain = true;
  // Starts at 99 so that the 0 expected below can only come from Drain.
  size_t drainedElsewhere = 99;
  std::thread other([&] {
    otherIsMain = MainThread::IsCurrent();
    drainedElsewhere = queue.Drain();
  });
  other.join();
  EXPECT_FALSE(otherIsMain);
  EXPECT_EQ(drainedElsewhere, 0u);
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(capture.Contains("off the main thread"));
  // The refused drain left the item in the queue, so the marked thread can still run it.
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(ran, 1);
}

TEST(MainThreadQueue, EmptyWorkIsIgnored) {
  MainThreadQueue queue;
  queue.Post({});
  EXPECT_EQ(queue.Pending(), 0u);
}
