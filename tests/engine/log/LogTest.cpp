/*
 * Checks that Log calls its sinks on the logging thread, without recursion, and no longer once
 * they are removed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/log/LogCapture.h"

using engine::Log;
using engine::LogCapture;
using engine::LogType;

TEST(Log, SinksSeeEveryEntryWithItsType) {
  LogCapture capture;
  Log::Info("hello");
  Log::Warning("careful");
  Log::Error("broken");
  EXPECT_EQ(capture.Count("hello"), 1u);
  EXPECT_EQ(capture.Count(LogType::Warning), 1u);
  EXPECT_EQ(capture.Count(LogType::Error), 1u);
}

TEST(Log, SinkRunsOnTheLoggingThread) {
  std::thread::id seen;
  auto id = Log::AddSink([&](const engine::LogEntry&) { seen = std::this_thread::get_id(); });
  std::thread::id worker;
  std::thread t([&] {
    worker = std::this_thread::get_id();
    Log::Info("from worker");
  });
  // The join comes before the comparison, so both ids are written by then.
  t.join();
  Log::RemoveSink(id);
  EXPECT_EQ(seen, worker);
}

TEST(Log, SinkThatLogsDoesNotRecurse) {
  int calls = 0;
  auto id = Log::AddSink([&](const engine::LogEntry&) {
    ++calls;
    // If this reached the sink again, calls would go past 1.
    Log::Info("inside");
  });
  Log::Info("outside");
  Log::RemoveSink(id);
  EXPECT_EQ(calls, 1);
}

TEST(Log, RemovedSinkSeesNothing) {
  auto capture = std::make_unique<LogCapture>();
  // Destroying the capture has to take its sink out of Log as well.
  capture.reset();
  Log::Info("after removal");  // must not touch the freed capture
  SUCCEED();
}
