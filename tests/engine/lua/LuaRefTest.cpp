/*
 * Checks how C++ references to Lua tables own their registry slots: copies share one, separate
 * lookups get their own, and Dispose empties it for every copy. Slot numbers are read first and
 * then looked up in the raw registry, which shows when a slot is really freed. Releases made on
 * another thread are queued until the main thread does its frame work or calls ReleasePending.
 */
#include "engine/lua/LuaRef.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <thread>

#include "LuaTestSupport.h"
#include "engine/lua/LuaTable.h"

namespace {

using engine::LuaRef;
using engine::LuaTable;
using engine::LuaValue;

class LuaRefTest : public vtest::LuaTest {
 protected:
  // Is the registry slot r holding a table (not yet released)?
  bool SlotHoldsTable(int r) {
    lua_State* L = lua().L();
    // A raw read runs no metamethod, and a freed slot gives something other than a table.
    lua_rawgeti(L, LUA_REGISTRYINDEX, r);
    const bool table = lua_istable(L, -1);
    lua_pop(L, 1);
    return table;
  }
};

TEST_F(LuaRefTest, CopiesShareOneSlotAndEqualityIsIdentity) {
  Run("T = { n = 1 } U = { n = 1 }");
  LuaTable a = lua().GetTable("T");
  LuaTable b = lua().GetTable("T");
  LuaTable c = a;
  LuaTable u = lua().GetTable("U");
  EXPECT_NE(a.ref(), b.ref()) << "two lookups, two slots";
  EXPECT_TRUE(a == b) << "the same table";
  EXPECT_TRUE(a == c);
  EXPECT_FALSE(a == u) << "equal contents are not the same table";
  EXPECT_TRUE(LuaTable() == LuaTable());

  c.Set("n", 5);
  EXPECT_EQ(a.Get("n").AsNumber(), 5);
  // The number is taken before Dispose, while the reference still names a slot to look at.
  const int slot = a.ref();
  c.Dispose();
  EXPECT_FALSE(a.valid()) << "Dispose releases for every copy";
  EXPECT_FALSE(SlotHoldsTable(slot));
  EXPECT_TRUE(b.valid());
}

TEST_F(LuaRefTest, FieldAccessHonoursMetatablesAndSurvivesErrors) {
  Run(R"lua(
    Base = { greet = function() return "hi" end }
    Child = setmetatable({}, { __index = Base })
    Strict = setmetatable({}, { __index = function(_, k) error("no field " .. k) end })
  )lua");
  EXPECT_TRUE(lua().GetTable("Child").GetFunction("greet").valid()) << "inherited through __index";
  EXPECT_EQ(lua().GetTable("Child").Get("nothing").type(), LuaValue::Type::Nil);
  EXPECT_TRUE(lua().GetTable("Strict").Get("x").isNil()) << "a raising lookup gives nil";
  EXPECT_EQ(Run("return 2").AsNumber(), 2);
  LuaTable t = lua().NewTable();
  t.Set(1, "a");
  t.Set(2, "b");
  EXPECT_EQ(t.Length(), 2);
  EXPECT_EQ(t.Get(2).AsString(), "b");
}

TEST_F(LuaRefTest, ReferencesDroppedOnAnotherThreadAreReleasedOnTheMainThread) {
  Run("T = {}");
  auto held = std::make_unique<LuaTable>(lua().GetTable("T"));
  const int slot = held->ref();
  // Moving the pointer into the worker makes it the last owner, so the reference's destructor runs
  // there.
  std::thread worker([moved = std::move(held)]() mutable { moved.reset(); });
  worker.join();
  EXPECT_TRUE(SlotHoldsTable(slot)) << "nothing touched the state off the main thread";
  Frames(1);  // the proxy's frame work releases the queued slot
  EXPECT_FALSE(SlotHoldsTable(slot));

  // Dispose from another thread queues as well.
  LuaTable other = lua().GetTable("T");
  const int otherSlot = other.ref();
  std::thread disposer([&] { other.Dispose(); });
  disposer.join();
  EXPECT_FALSE(other.valid());
  EXPECT_TRUE(SlotHoldsTable(otherSlot));
  // Exactly one is pending: the slot of the first half was already released by Frames(1).
  EXPECT_EQ(lua().ReleasePending(), 1u);
  EXPECT_FALSE(SlotHoldsTable(otherSlot));
}

TEST_F(LuaRefTest, DroppingAfterTheStateIsGoneTouchesNothing) {
  Run("T = {}");
  auto held = std::make_unique<LuaTable>(lua().GetTable("T"));
  server_->DisposeMainState();
  // The state is closed first, so this late drop must find nothing to queue or release.
  std::thread worker([moved = std::move(held)]() mutable { moved.reset(); });
  worker.join();
  LuaTable inert = LuaTable(LuaRef());
  EXPECT_FALSE(inert.valid());
  Frames(1);
}

}  // namespace
