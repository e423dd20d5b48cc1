/*
 * Checks host lookups that answer through a callback on another thread. ResolveAndWait turns such
 * a callback into a value by way of a promise, together with the id of the thread that ran it, and
 * gives up waiting after 30 seconds.
 */
#include "engine/web/Dns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using engine::AddressFamily;
using engine::Dns;
using engine::DnsResult;

namespace {

struct Answer {
  DnsResult result;
  std::thread::id thread;
};

Answer ResolveAndWait(const std::string& host) {
  // The promise is shared because the callback must be copyable and may still run after this
  // function's locals would be gone.
  auto promise = std::make_shared<std::promise<Answer>>();
  std::future<Answer> future = promise->get_future();
  Dns::Resolve(host, [promise](const DnsResult& r) { promise->set_value(Answer{r, std::this_thread::get_id()}); });
  EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready) << host;
  return future.get();
}

}  // namespace

TEST(Dns, ResolvesLocalhostOnAnotherThread) {
  const Answer answer = ResolveAndWait("localhost");
  ASSERT_TRUE(answer.result.ok()) << answer.result.error;
  EXPECT_NE(answer.thread, std::this_thread::get_id());
  bool loopback = false;
  // A machine may map localhost to IPv4, IPv6 or both, so either loopback address will do.
  for (const auto& a : answer.result.addresses) loopback = loopback || a.text == "127.0.0.1" || a.text == "::1";
  EXPECT_TRUE(loopback);
  EXPECT_EQ(answer.result.host, "localhost");
  ASSERT_TRUE(answer.result.firstFamily().has_value());
  EXPECT_EQ(*answer.result.firstFamily(), answer.result.addresses.front().family);
}

TEST(Dns, ReportsTheFamilyOfTheFirstAddress) {
  const Answer v4 = ResolveAndWait("127.0.0.1");
  ASSERT_TRUE(v4.result.ok()) << v4.result.error;
  EXPECT_EQ(v4.result.firstFamily(), AddressFamily::InterNetwork);
  // A literal address stands for itself and gives exactly one result.
  EXPECT_EQ(v4.result.addresses.size(), 1u);

  const Answer v6 = ResolveAndWait("::1");
  ASSERT_TRUE(v6.result.ok()) << v6.result.error;
  EXPECT_EQ(v6.result.firstFamily(), AddressFamily::InterNetworkV6);
  EXPECT_EQ(v6.result.addresses.front().text, "::1");
}

TEST(Dns, AFailureStillAnswers) {
  const Answer answer = ResolveAndWait("");
  // A failed lookup still runs the callback, with an error text and no family; a caller waiting
  // for the answer is not left hanging.
  EXPECT_FALSE(answer.result.ok());
  EXPECT_FALSE(answer.result.error.empty());
  EXPECT_FALSE(answer.result.firstFamily().has_value());
}

TEST(Dns, ManyLookupsAtOnceAllAnswer) {
  constexpr int kCount = 12;
  std::vector<std::future<Answer>> futures;
  for (int i = 0; i < kCount; ++i) {
    auto promise = std::make_shared<std::promise<Answer>>();
    futures.push_back(promise->get_future());
    // Names and literal addresses alternate, and all twelve are started before the first is waited
    // for.
    Dns::Resolve(i % 2 ? "127.0.0.1" : "localhost",
                 [promise](const DnsResult& r) { promise->set_value(Answer{r, std::this_thread::get_id()}); });
  }
  for (auto& f : futures) {
    ASSERT_EQ(f.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(f.get().result.ok());
  }
}
