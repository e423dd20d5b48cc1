// docs/lua-api.md lists every class and member the engine and the client bind; this keeps the lists true.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/lua/EngineBindings.h"
#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaRegistry.h"
#include "script_host/ClientBindings.h"

namespace {

// Empty lines are dropped on both sides of the comparison, so blank lines in the document never
// count as a difference.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// Compares the text between the section's markers with `expected`; VANTOR_UPDATE_LUA_DOCS=1 rewrites it.
void CheckSection(const std::string& section, const std::string& expected) {
  // This marker includes its newline and the end marker doesn't, so the text between them starts
  // on a fresh line and keeps its own last newline.
  const std::string begin = "<!-- lua-api:" + section + ":begin -->\n";
  const std::string end = "<!-- lua-api:" + section + ":end -->";
  const std::string path = std::string(VANTOR_SOURCE_DIR) + "/docs/lua-api.md";
  std::ifstream file(path);
  ASSERT_TRUE(file) << "cannot read " << path;
  std::stringstream buffer;
  buffer << file.rdbuf();
  std::string doc = buffer.str();
  const size_t b = doc.find(begin);
  const size_t e = doc.find(end);
  // The order matters too: with the end marker first, the unsigned length computed below would
  // wrap round.
  ASSERT_TRUE(b != std::string::npos && e != std::string::npos && b < e)
      << path << " lacks the markers " << begin << " and " << end;
  const std::string listed = doc.substr(b + begin.size(), e - b - begin.size());

  // Any value of the variable turns rewriting on, even an empty one, but a list that already
  // matches is left alone and checked as usual.
  if (std::getenv("VANTOR_UPDATE_LUA_DOCS") != nullptr && listed != expected) {
    doc.replace(b + begin.size(), listed.size(), expected);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // skip, which leaves the function.
    std::ofstream(path) << doc;
    GTEST_SKIP() << "rewrote the " << section << " list of " << path;
  }

  const std::vector<std::string> want = Lines(expected);
  const std::vector<std::string> have = Lines(listed);
  std::string missing;
  std::string extra;
  // Looks lines up by content to name what differs in each direction. Order and repeats go
  // unnoticed: A, B against B, A passes here and fails at the last check.
  for (const std::string& l : want)
    if (std::find(have.begin(), have.end(), l) == have.end()) missing += "  + " + l + "\n";
  for (const std::string& l : have)
    if (std::find(want.begin(), want.end(), l) == want.end()) extra += "  - " + l + "\n";
  EXPECT_TRUE(missing.empty() && extra.empty())
      << path << " is out of date (run the test with VANTOR_UPDATE_LUA_DOCS=1 to rewrite the list)\n"
      << "bound but not listed:\n" << missing << "listed but not bound:\n" << extra;
  EXPECT_EQ(want, have) << "same entries, other order: regenerate with VANTOR_UPDATE_LUA_DOCS=1";
}

TEST(LuaApiDoc, ListsEveryEngineBinding) {
  engine::LuaRegistry registry;
  engine::EngineBindings::Register(registry);
  CheckSection("engine", registry.Describe(engine::LuaBindingSet::Engine));
}

TEST(LuaApiDoc, ListsEveryClientBinding) {
  engine::LuaRegistry registry;
  engine::EngineBindings::Register(registry);  // the bases client classes derive from
  // Switched after the engine's bindings are in, so that those stay out of the client's list.
  registry.SetCurrentSet(engine::LuaBindingSet::Client);
  // The same list the client's start-up registers.
  for (const ClientBindingSet& set : ClientBindingSets()) set.bind(registry);
  CheckSection("client", registry.Describe(engine::LuaBindingSet::Client));
}

}  // namespace
