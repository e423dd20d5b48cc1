/*
 * Keeps one list of living RenderObjectCallbacks, appended to on construction and erased from on
 * destruction; the list is never freed, so destructors running at exit still find it.
 */
#include "engine/render/CameraCallbacks.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<RenderObjectCallbacks*>& Listeners() {
  static auto* listeners = new std::vector<RenderObjectCallbacks*>();
  return *listeners;
}

}  // namespace

RenderObjectCallbacks::RenderObjectCallbacks() { Listeners().push_back(this); }

RenderObjectCallbacks::~RenderObjectCallbacks() { std::erase(Listeners(), this); }

const std::vector<RenderObjectCallbacks*>& RenderObjectCallbacks::All() { return Listeners(); }

}  // namespace engine
