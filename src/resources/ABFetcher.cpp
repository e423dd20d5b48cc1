/*
 * Walks dependencies depth first with an explicit stack, so a long chain costs heap and not call
 * stack. The start record is compared by name and read from the argument, which lets a caller test
 * a record before storing it.
 */
#include "resources/ABFetcher.h"

#include <unordered_set>

#include "engine/assets/AsciiFold.h"

std::vector<std::string> ABFetcher::FindDependencyCycle(const AB& record) {
  struct Frame {
    std::shared_ptr<AB> ab;  // null for the start record, which may not be stored yet
    size_t next = 0;
  };
  auto depsOf = [&](const Frame& f) -> const std::vector<std::string>& {
    return f.ab ? f.ab->dependencies : record.dependencies;
  };
  std::unordered_set<std::string, engine::AsciiFoldHash, engine::AsciiFoldEqual> done;
  std::unordered_set<std::string, engine::AsciiFoldHash, engine::AsciiFoldEqual> onPath;  // the stack's records
  std::vector<Frame> stack;
  stack.push_back({nullptr, 0});
  while (!stack.empty()) {
    // Valid only until the push below, which can move the frames; each round takes it anew.
    Frame& top = stack.back();
    const std::vector<std::string>& deps = depsOf(top);
    if (top.next >= deps.size()) {
      if (top.ab) {
        done.insert(top.ab->bundle);
        onPath.erase(top.ab->bundle);
      }
      stack.pop_back();
      continue;
    }
    const std::string& dep = deps[top.next++];
    // Tested before the lookup, so a record that names itself yields "a", "a" even when it is not
    // stored.
    if (engine::AsciiEqualsFolded(dep, record.bundle)) {
      std::vector<std::string> cycle;
      cycle.push_back(record.bundle);
      // Starts at 1 because frame 0 is the start record, whose pointer is null.
      for (size_t i = 1; i < stack.size(); ++i) cycle.push_back(stack[i].ab->bundle);
      cycle.push_back(record.bundle);
      return cycle;
    }
    if (done.count(dep) || onPath.count(dep)) continue;  // on the path: a loop that does not pass through `record`
    std::shared_ptr<AB> next = GetAbByBundle(dep);
    if (!next) continue;
    onPath.insert(next->bundle);
    stack.push_back({std::move(next), 0});
  }
  return {};
}

std::string DescribeCycle(const std::vector<std::string>& cycle) {
  std::string out;
  for (size_t i = 0; i < cycle.size(); ++i) {
    if (i > 0) out += " -> ";
    out += cycle[i];
  }
  return out;
}
