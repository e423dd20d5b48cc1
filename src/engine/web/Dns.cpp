/*
 * Resolves names by running the blocking system lookup as a pool job and handing the result to the
 * callback there. Failures travel as text in the result rather than as exceptions, and a refused
 * job is answered on the calling thread.
 */
#include "engine/web/Dns.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <exception>
#include <memory>
#include <utility>

#include "engine/log/Log.h"
#include "engine/threading/ThreadPool.h"

namespace engine {
namespace {

DnsResult Lookup(const std::string& host) {
  DnsResult result;
  result.host = host;
  if (host.empty()) {
    result.error = "Empty host name";
    return result;
  }
  addrinfo hints{};
  // Asks for both IPv4 and IPv6.
  hints.ai_family = AF_UNSPEC;
  // Naming one socket type keeps the resolver from listing each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    result.error = gai_strerror(rc);
    return result;
  }
  for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    // Sized for the longest IPv6 text with its terminator, which also fits IPv4.
    char text[INET6_ADDRSTRLEN] = {};
    IpAddress address;
    if (ai->ai_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
      if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) == nullptr) continue;
      address.family = AddressFamily::InterNetwork;
    } else if (ai->ai_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(ai->ai_addr);
      if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text)) == nullptr) continue;
      address.family = AddressFamily::InterNetworkV6;
    } else {
      continue;
    }
    address.text = text;
    bool seen = false;
    // Compares the text form; the first occurrence stays, which keeps the resolver's order.
    for (const IpAddress& a : result.addresses) seen = seen || a.text == address.text;
    if (!seen) result.addresses.push_back(std::move(address));
  }
  // The loop skips entries with `continue` and never returns, so the list is always freed.
  freeaddrinfo(list);
  if (result.addresses.empty()) result.error = "No address for host";
  return result;
}

}  // namespace

void Dns::Resolve(std::string host, Callback callback) {
  // Shared, so the host and callback remain available below if the pool refuses the job.
  auto job = std::make_shared<std::pair<std::string, Callback>>(std::move(host), std::move(callback));
  auto run = [job] {
    const DnsResult result = Lookup(job->first);
    if (!job->second) return;
    // Keeps an exception from the callback from escaping into the pool's thread.
    try {
      job->second(result);
    } catch (const std::exception& e) {
      Log::Error(std::string("DNS callback failed: ") + e.what());
    } catch (...) {
      Log::Error("DNS callback failed");
    }
  };
  if (ThreadPool::Instance().QueueIO(run)) return;
  // The pool is shut down (the process is ending): answer here rather than never.
  DnsResult refused;
  refused.host = job->first;
  refused.error = "Thread pool is shut down";
  if (job->second) job->second(refused);
}

}  // namespace engine
