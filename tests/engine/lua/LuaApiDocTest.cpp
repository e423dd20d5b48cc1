// docs/lua-api.md lists every class and member the engine binds; this keeps the list true.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/lua/EngineBindings.h"
#include "engine/lua/LuaRegistry.h"

namespace {

constexpr const char* kBegin = "<!-- lua-api:engine:begin -->\n";
constexpr const char* kEnd = "<!-- lua-api:engine:end -->";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

TEST(LuaApiDoc, ListsEveryEngineBinding) {
  engine::LuaRegistry registry;
  engine::EngineBindings::Register(registry);
  const std::string expected = registry.Describe(engine::LuaBindingSet::Engine);

  const std::string path = std::string(VANTOR_SOURCE_DIR) + "/docs/lua-api.md";
  std::ifstream file(path);
  ASSERT_TRUE(file) << "cannot read " << path;
  std::stringstream buffer;
  buffer << file.rdbuf();
  std::string doc = buffer.str();
  const size_t begin = doc.find(kBegin);
  const size_t end = doc.find(kEnd);
  ASSERT_TRUE(begin != std::string::npos && end != std::string::npos && begin < end)
      << path << " lacks the markers " << kBegin << " and " << kEnd;
  const std::string section = doc.substr(begin + std::string(kBegin).size(), end - begin - std::string(kBegin).size());

  if (std::getenv("VANTOR_UPDATE_LUA_DOCS") != nullptr && section != expected) {
    doc.replace(begin + std::string(kBegin).size(), section.size(), expected);
    std::ofstream(path) << doc;
    GTEST_SKIP() << "rewrote " << path;
  }

  const std::vector<std::string> want = Lines(expected);
  const std::vector<std::string> have = Lines(section);
  std::string missing;
  std::string extra;
  for (const std::string& l : want)
    if (std::find(have.begin(), have.end(), l) == have.end()) missing += "  + " + l + "\n";
  for (const std::string& l : have)
    if (std::find(want.begin(), want.end(), l) == want.end()) extra += "  - " + l + "\n";
  EXPECT_TRUE(missing.empty() && extra.empty())
      << path << " is out of date (run the test with VANTOR_UPDATE_LUA_DOCS=1 to rewrite the list)\n"
      << "bound but not listed:\n" << missing << "listed but not bound:\n" << extra;
  EXPECT_EQ(want, have) << "same entries, other order: regenerate with VANTOR_UPDATE_LUA_DOCS=1";
}

}  // namespace
