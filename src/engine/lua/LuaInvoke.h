#pragma once
// Invokers generated for bound callables: read the Lua arguments, call, push the result. As with the Lua C API,
// extra arguments are ignored and a missing one reads as "no value"; only overloads go by the count (Dispatch).
// Every failure (a bad
// argument, a C++ exception) becomes an error message on the stack and -1; LuaRegistry::Entry raises it as a
// Lua error once the invoker's C++ objects are destroyed, so no unwinding crosses a C++ frame with state.
#include <lua.hpp>

#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/lua/LuaConv.h"
#include "engine/lua/LuaRegistry.h"

namespace engine {

template <class... A>
struct LuaTypes {};

template <class M>
struct LuaMemFn;
template <class R, class C, class... A>
struct LuaMemFn<R (C::*)(A...)> {
  using Ret = R;
  using Class = C;
  using Args = LuaTypes<A...>;
};
template <class R, class C, class... A>
struct LuaMemFn<R (C::*)(A...) const> : LuaMemFn<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct LuaMemFn<R (C::*)(A...) noexcept> : LuaMemFn<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct LuaMemFn<R (C::*)(A...) const noexcept> : LuaMemFn<R (C::*)(A...)> {};

// Result and parameters of a function pointer, member function pointer or function object.
template <class F>
struct LuaFnTraits;
template <class R, class... A>
struct LuaFnTraits<R (*)(A...)> {
  using Ret = R;
  using Args = LuaTypes<A...>;
  static constexpr bool kMember = false;
};
template <class R, class... A>
struct LuaFnTraits<R (*)(A...) noexcept> : LuaFnTraits<R (*)(A...)> {};
template <class F>
  requires std::is_member_function_pointer_v<F>
struct LuaFnTraits<F> : LuaMemFn<F> {
  static constexpr bool kMember = true;
};
template <class F>
  requires std::is_class_v<F>
struct LuaFnTraits<F> {
  using Ret = typename LuaMemFn<decltype(&F::operator())>::Ret;
  using Args = typename LuaMemFn<decltype(&F::operator())>::Args;
  static constexpr bool kMember = false;
};

template <class List>
struct LuaSplit;
template <class P0, class... R>
struct LuaSplit<LuaTypes<P0, R...>> {
  using First = P0;
  using Rest = LuaTypes<R...>;
};

template <class List>
struct LuaArgList;
template <class... A>
struct LuaArgList<LuaTypes<A...>> {
  static constexpr int kArity = (0 + ... + LuaArg<A>::kLuaArgs);
  using Stored = std::tuple<typename LuaArg<A>::Stored...>;

  template <size_t I>
  static constexpr int Offset() {
    constexpr int counts[] = {LuaArg<A>::kLuaArgs..., 0};
    int n = 0;
    for (size_t k = 0; k < I; ++k) n += counts[k];
    return n;
  }
  template <size_t... I>
  [[gnu::always_inline]] static Stored Read([[maybe_unused]] const LuaCallContext& c, [[maybe_unused]] int first,
                                            std::index_sequence<I...>) {
    return Stored{LuaArg<A>::Get(c, first + Offset<I>())...};
  }
  [[gnu::always_inline]] static Stored Read(const LuaCallContext& c, int first) {
    return Read(c, first, std::index_sequence_for<A...>{});
  }

  template <size_t... I>
  static bool Accepts([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, [[maybe_unused]] LuaState& s,
                      std::index_sequence<I...>) {
    return (true && ... && LuaArg<A>::Is(L, first + Offset<I>(), s));
  }
  static bool Accepts(lua_State* L, int first, LuaState& s) {
    return Accepts(L, first, s, std::index_sequence_for<A...>{});
  }

  template <class Fn, size_t... I>
  static decltype(auto) Apply(Fn&& fn, Stored& stored, std::index_sequence<I...>) {
    return fn(LuaArg<A>::Pass(std::get<I>(stored))...);
  }
  template <class Fn>
  static decltype(auto) Apply(Fn&& fn, Stored& stored) {
    return Apply(std::forward<Fn>(fn), stored, std::index_sequence_for<A...>{});
  }

  static std::vector<LuaTypeNamer> Names() {
    std::vector<LuaTypeNamer> names;
    (AddName(names, LuaArg<A>::Namer()), ...);
    return names;
  }

 private:
  static void AddName(std::vector<LuaTypeNamer>& names, LuaTypeNamer namer) {
    if (namer != nullptr) names.push_back(namer);
  }
};

template <class R>
LuaTypeNamer LuaResultNamer() {
  if constexpr (std::is_void_v<R>) {
    return nullptr;
  } else {
    return &LuaResult<R>::Name;
  }
}

// Runs the body; a failure leaves its message on the stack and answers -1.
template <class Body>
[[gnu::always_inline]] inline int LuaGuard(lua_State* L, const LuaBinding& b, Body&& body) {
  try {
    return body();
  } catch (const LuaArgError& e) {
    lua_pushstring(L, e.what());
  } catch (const LuaArgRefusal& r) {
    lua_pushfstring(L, "bad argument #%d to '%s' (%s)", r.param + (b.method ? 1 : 0), b.name.c_str(), r.why);
  } catch (const std::exception& e) {
    const std::string message = b.name + ": " + e.what();
    lua_pushlstring(L, message.data(), message.size());
  }
  return -1;
}

// The binding's declared limits, checked before any argument is read (most bindings have none).
[[gnu::always_inline]] inline void LuaCheckLimits(const LuaCallContext& c, int first) {
  if (!c.binding->limits.empty()) [[unlikely]] LuaConvSupport::CheckLimits(c, first);
}

template <class R, class Fn>
int LuaCallPush(const LuaCallContext& c, Fn&& fn) {
  if constexpr (std::is_void_v<R>) {
    fn();
    return 0;
  } else {
    decltype(auto) result = fn();
    LuaResult<R>::Push(c.L, c.state, result);
    return 1;
  }
}

// Where a binding keeps its callable of type F: inside the record when small and trivially copyable, else
// on the heap.
template <class F>
struct LuaBindingTarget {
  static constexpr bool kInline = sizeof(F) <= sizeof(LuaBinding::inlineTarget) && alignof(F) <= 16 &&
                                  std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>;
  static void Store(LuaBinding& b, F f) {
    if constexpr (kInline) {
      ::new (static_cast<void*>(b.inlineTarget)) F(std::move(f));
    } else {
      b.target = std::make_shared<F>(std::move(f));
    }
  }
  [[gnu::always_inline]] static const F& Get(const LuaBinding& b) {
    if constexpr (kInline) {
      return *std::launder(reinterpret_cast<const F*>(b.inlineTarget));
    } else {
      return *static_cast<const F*>(b.target.get());
    }
  }
};

// The receiver of a method: a live object, or a copy of a value.
template <class T>
struct LuaSelf {
  using Stored = std::conditional_t<LuaValueLike<T>, T, T*>;
  static Stored Get(const LuaCallContext& c) {
    if constexpr (LuaValueLike<T>) {
      return LuaConv<T>::Get(c, 1);
    } else {
      return LuaObjRef<T>::Get(c, 1);
    }
  }
  static T& Ref(Stored& s) {
    if constexpr (LuaValueLike<T>) {
      return s;
    } else {
      return *s;
    }
  }
  template <class P>
  static P As(Stored& s) {
    if constexpr (std::is_pointer_v<P>) {
      return &Ref(s);
    } else {
      return Ref(s);
    }
  }
};

// Static functions, constructors, globals, static property accessors.
template <class F>
struct LuaFunctionInvoker {
  using Traits = LuaFnTraits<F>;
  using Args = LuaArgList<typename Traits::Args>;
  static constexpr int kArity = Args::kArity;

  [[gnu::always_inline]] static int Invoke(lua_State* L, const LuaBinding& b) {
    return LuaGuard(L, b, [&]() __attribute__((always_inline)) -> int {
      const LuaCallContext c{L, *b.state, &b};
      LuaCheckLimits(c, 1);
      const F& f = LuaBindingTarget<F>::Get(b);
      auto args = Args::Read(c, 1);
      return LuaCallPush<typename Traits::Ret>(c, [&]() -> decltype(auto) { return Args::Apply(f, args); });
    });
  }
  static bool Accepts(lua_State* L, int first, LuaState& s) { return Args::Accepts(L, first, s); }
  static std::vector<LuaTypeNamer> Params() { return Args::Names(); }
  static LuaTypeNamer Result() { return LuaResultNamer<typename Traits::Ret>(); }
};

// Methods and property accessors of class T: a member function, a data member (read), or a function whose
// first parameter is the receiver.
template <class T, class F>
struct LuaMethodInvoker;

template <class T, class F>
  requires std::is_member_object_pointer_v<F>
struct LuaMethodInvoker<T, F> {
  static constexpr int kArity = 0;
  [[gnu::always_inline]] static int Invoke(lua_State* L, const LuaBinding& b) {
    return LuaGuard(L, b, [&]() __attribute__((always_inline)) -> int {
      const LuaCallContext c{L, *b.state, &b};
      LuaCheckLimits(c, 2);
      const F& f = LuaBindingTarget<F>::Get(b);
      auto self = LuaSelf<T>::Get(c);
      const auto& field = LuaSelf<T>::Ref(self).*f;
      LuaResult<decltype(field)>::Push(L, c.state, field);
      return 1;
    });
  }
  static bool Accepts(lua_State*, int, LuaState&) { return true; }
  static std::vector<LuaTypeNamer> Params() { return {}; }
  static LuaTypeNamer Result() {
    using M = std::remove_cvref_t<decltype(std::declval<T&>().*std::declval<F>())>;
    return &LuaResult<const M&>::Name;
  }
};

template <class T, class F>
  requires(LuaFnTraits<F>::kMember)
struct LuaMethodInvoker<T, F> {
  using Traits = LuaFnTraits<F>;
  using Args = LuaArgList<typename Traits::Args>;
  static constexpr int kArity = Args::kArity;

  [[gnu::always_inline]] static int Invoke(lua_State* L, const LuaBinding& b) {
    return LuaGuard(L, b, [&]() __attribute__((always_inline)) -> int {
      const LuaCallContext c{L, *b.state, &b};
      LuaCheckLimits(c, 2);
      const F& f = LuaBindingTarget<F>::Get(b);
      auto self = LuaSelf<T>::Get(c);
      auto args = Args::Read(c, 2);
      T& receiver = LuaSelf<T>::Ref(self);
      return LuaCallPush<typename Traits::Ret>(c, [&]() -> decltype(auto) {
        return Args::Apply([&](auto&&... a) -> decltype(auto) { return (receiver.*f)(std::forward<decltype(a)>(a)...); },
                           args);
      });
    });
  }
  static bool Accepts(lua_State* L, int first, LuaState& s) { return Args::Accepts(L, first, s); }
  static std::vector<LuaTypeNamer> Params() { return Args::Names(); }
  static LuaTypeNamer Result() { return LuaResultNamer<typename Traits::Ret>(); }
};

template <class T, class F>
  requires(!std::is_member_object_pointer_v<F> && !LuaFnTraits<F>::kMember)
struct LuaMethodInvoker<T, F> {
  using Traits = LuaFnTraits<F>;
  using SelfParam = typename LuaSplit<typename Traits::Args>::First;
  using Args = LuaArgList<typename LuaSplit<typename Traits::Args>::Rest>;
  static constexpr int kArity = Args::kArity;

  [[gnu::always_inline]] static int Invoke(lua_State* L, const LuaBinding& b) {
    return LuaGuard(L, b, [&]() __attribute__((always_inline)) -> int {
      const LuaCallContext c{L, *b.state, &b};
      LuaCheckLimits(c, 2);
      const F& f = LuaBindingTarget<F>::Get(b);
      auto self = LuaSelf<T>::Get(c);
      auto args = Args::Read(c, 2);
      return LuaCallPush<typename Traits::Ret>(c, [&]() -> decltype(auto) {
        return Args::Apply(
            [&](auto&&... a) -> decltype(auto) {
              return f(LuaSelf<T>::template As<SelfParam>(self), std::forward<decltype(a)>(a)...);
            },
            args);
      });
    });
  }
  static bool Accepts(lua_State* L, int first, LuaState& s) { return Args::Accepts(L, first, s); }
  static std::vector<LuaTypeNamer> Params() { return Args::Names(); }
  static LuaTypeNamer Result() { return LuaResultNamer<typename Traits::Ret>(); }
};

// Writes a data member: t.field = value.
template <class T, class F>
struct LuaFieldSetter {
  static constexpr int kArity = 1;
  using M = std::remove_cvref_t<decltype(std::declval<T&>().*std::declval<F>())>;
  [[gnu::always_inline]] static int Invoke(lua_State* L, const LuaBinding& b) {
    return LuaGuard(L, b, [&]() __attribute__((always_inline)) -> int {
      const LuaCallContext c{L, *b.state, &b};
      LuaCheckLimits(c, 2);
      const F& f = LuaBindingTarget<F>::Get(b);
      auto self = LuaSelf<T>::Get(c);
      LuaSelf<T>::Ref(self).*f = LuaConv<M>::Get(c, 2);
      return 0;
    });
  }
  static bool Accepts(lua_State* L, int first, LuaState& s) { return LuaConv<M>::Is(L, first, s); }
  static std::vector<LuaTypeNamer> Params() { return {&LuaConv<M>::Name}; }
  static LuaTypeNamer Result() { return nullptr; }
};

// A binding's call from Lua with its record at hand: the invoker runs inline.
template <class Invoker>
int LuaRunBinding(lua_State* L, const LuaBinding& b) {
  LuaState& state = *b.state;
  lua_State* previous = state.BeginNative(L);
  const int n = Invoker::Invoke(L, b);
  state.EndNative(previous);
  if (n < 0) [[unlikely]] LuaRegistry::RaiseError(L);
  return n;
}

// The C function of one invoker type when the record comes as the light userdata upvalue (the form used once
// every entry slot is taken, see LuaRegistry::PushBinding).
template <class Invoker>
int LuaEntryOf(lua_State* L) {
  const auto* b = static_cast<const LuaBinding*>(lua_touserdata(L, lua_upvalueindex(1)));
  return LuaRunBinding<Invoker>(L, *b);
}

// Makes the binding record for an invoker type.
template <class Invoker, class F>
std::unique_ptr<LuaBinding> LuaMakeBinding(std::string name, F f, bool method) {
  auto b = std::make_unique<LuaBinding>();
  b->invoke = &Invoker::Invoke;
  b->entry = &LuaEntryOf<Invoker>;
  b->run = &LuaRunBinding<Invoker>;
  b->accepts = &Invoker::Accepts;
  LuaBindingTarget<F>::Store(*b, std::move(f));
  b->name = std::move(name);
  b->arity = Invoker::kArity;
  b->method = method;
  b->params = Invoker::Params();
  b->result = Invoker::Result();
  return b;
}

}  // namespace engine
