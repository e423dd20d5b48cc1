#pragma once
// Completion callback types shared across the client.
#include <any>
#include <functional>

#include "engine/routine/Routine.h"

namespace Vantor {

// Callback<> takes nothing, Callback<T> one value.
template <class... T>
using Callback = std::function<void(T...)>;

template <class T1, class T2>
using Callback2 = std::function<void(T1, T2)>;

// Takes a value of any type.
using CallbackObj = std::function<void(const std::any&)>;

// Makes a resumable routine each time it is called.
using EnumeratorDelegate = std::function<engine::Routine()>;

}  // namespace Vantor
