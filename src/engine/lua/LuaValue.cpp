/*
 * Holds one Lua value as a C++ variant and inspects it without touching a Lua stack. type() maps
 * the variant's index to a type, asking a reference for its Lua type. The number, string and
 * reference accessors answer a neutral default on a mismatch rather than converting, and
 * ToDisplayString formats by type().
 */
#include "engine/lua/LuaValue.h"

#include <lua.hpp>

#include <cstdio>

#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaTable.h"

namespace engine {
namespace {

// AsString answers a reference, so its fallback needs static lifetime; a local string would
// dangle.
const std::string kEmpty;

std::string Number(double d) {
  char buf[64];
  // Fourteen significant digits, as Lua 5.1 prints numbers by default: 3.0 becomes 3 and 0.1 stays
  // 0.1.
  std::snprintf(buf, sizeof buf, "%.14g", d);
  return buf;
}

}  // namespace

const LuaValue LuaValue::nil;

// A reference that is not valid leaves the variant at its first alternative, which type() reports
// as nil.
LuaValue::LuaValue(const LuaRef& r) : v_() {
  if (r.valid()) v_ = r;
}

LuaValue::Type LuaValue::type() const {
  // The case numbers follow the order of the variant's alternatives. Reordering or inserting one
  // shifts them, and one added at the end would come out as Rect until it has a case of its own.
  switch (v_.index()) {
    case 0: return Type::Nil;
    case 1: return Type::Boolean;
    case 2: return Type::Number;
    case 3: return Type::String;
    case 4: {
      const int t = std::get<LuaRef>(v_).luaType();
      if (t == LUA_TTABLE) return Type::Table;
      if (t == LUA_TFUNCTION) return Type::Function;
      if (t == LUA_TNIL) return Type::Nil;  // its state is gone
      return Type::Other;
    }
    case 5: return Type::Object;
    case 6: return Type::UserObject;
    case 7: return Type::Vector2;
    case 8: return Type::Vector3;
    case 9: return Type::Vector4;
    case 10: return Type::Quaternion;
    case 11: return Type::Color;
    default: return Type::Rect;
  }
}

// Follows Lua truth: nil and false are false, while the number 0 and an empty string give true.
bool LuaValue::AsBool() const {
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  return !isNil();
}

double LuaValue::AsNumber() const {
  const double* d = std::get_if<double>(&v_);
  return d ? *d : 0.0;
}

const std::string& LuaValue::AsString() const {
  const std::string* s = std::get_if<std::string>(&v_);
  return s ? *s : kEmpty;
}

LuaRef LuaValue::AsRef() const {
  const LuaRef* r = std::get_if<LuaRef>(&v_);
  return r ? *r : LuaRef();
}

LuaTable LuaValue::AsTable() const { return LuaTable(AsRef()); }

LuaFunction LuaValue::AsFunction() const { return LuaFunction(AsRef()); }

Object* LuaValue::AsObject() const {
  const Ref<Object>* r = std::get_if<Ref<Object>>(&v_);
  return r ? r->get() : nullptr;
}

// Points into this value's own storage, so the result is good only while the value lives and keeps
// its content.
const LuaUserObject* LuaValue::AsUserObject() const { return std::get_if<LuaUserObject>(&v_); }

std::string LuaValue::ToDisplayString() const {
  // Switching on type() instead of the variant's index makes a reference whose state is gone print
  // as nil.
  switch (type()) {
    case Type::Nil: return "nil";
    case Type::Boolean: return std::get<bool>(v_) ? "true" : "false";
    case Type::Number: return Number(std::get<double>(v_));
    case Type::String: return std::get<std::string>(v_);
    case Type::Table: return "table";
    case Type::Function: return "function";
    case Type::Object: {
      Object* o = AsObject();
      return o ? o->name() : "null";
    }
    case Type::UserObject: return "userdata";
    case Type::Vector2: {
      const auto& v = std::get<Vector2>(v_);
      return "(" + Number(v.x) + ", " + Number(v.y) + ")";
    }
    case Type::Vector3: {
      const auto& v = std::get<Vector3>(v_);
      return "(" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ")";
    }
    case Type::Vector4: {
      const auto& v = std::get<Vector4>(v_);
      return "(" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ", " + Number(v.w) + ")";
    }
    case Type::Quaternion: {
      const auto& v = std::get<Quaternion>(v_);
      return "(" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ", " + Number(v.w) + ")";
    }
    case Type::Color: {
      const auto& v = std::get<Color>(v_);
      return "RGBA(" + Number(v.r) + ", " + Number(v.g) + ", " + Number(v.b) + ", " + Number(v.a) + ")";
    }
    case Type::Rect: {
      const auto& v = std::get<Rect>(v_);
      return "(x:" + Number(v.x) + ", y:" + Number(v.y) + ", width:" + Number(v.width) + ", height:" +
             Number(v.height) + ")";
    }
    case Type::Other: return "userdata";
  }
  return "nil";
}

}  // namespace engine
