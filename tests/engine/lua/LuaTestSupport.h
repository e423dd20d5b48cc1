#pragma once
// A started Lua server on a clean engine, and helpers that run script text and report what happened.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaSvr.h"
#include "support/EngineTest.h"

namespace vtest {

class LuaTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (auto binder : extraBinders_) engine::LuaBindings::Add(engine::LuaBindingSet::Client, binder);
    server_ = std::make_unique<engine::LuaSvr>();
    server_->Start(nullptr, nullptr, engine::LuaSvr::kExtensionLibraries);
    ASSERT_TRUE(server_->started());
  }
  void TearDown() override {
    server_.reset();
    for (auto binder : extraBinders_) engine::LuaBindings::Remove(binder);
    EngineTest::TearDown();
  }

  engine::LuaState& lua() { return *server_->mainState(); }

  // Runs the text; a failure fails the test. Answers the chunk's first result.
  engine::LuaValue Run(std::string_view code) {
    engine::LuaValue result;
    engine::LuaError error;
    const bool ok = lua().DoString(code, "test", &result, &error);
    EXPECT_TRUE(ok) << error.message;
    return result;
  }
  // Runs text that must fail; answers the error message.
  std::string Fail(std::string_view code) {
    engine::LuaError error;
    EXPECT_FALSE(lua().DoString(code, "test", nullptr, &error)) << "the chunk did not fail: " << code;
    return error.message;
  }

  std::vector<engine::LuaBindings::Binder> extraBinders_;  // set by a derived fixture's constructor
  std::unique_ptr<engine::LuaSvr> server_;
};

}  // namespace vtest
