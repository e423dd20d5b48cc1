/*
 * Draws one route into a line renderer, cut to the current view. SetData stores the route, sets
 * width and material values, registers Redraw on the ticker and draws once; after that the ticker
 * drives everything until OnDestroy unregisters it. Redraw picks one of three ways to draw by the
 * route's flags, and each either fills the renderer or hides it. For another army's route,
 * SetDLineStart moves the shared lines and the next tick shows the result.
 */
#include "march/MarchSimulator/PathDrawer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "march/MapPathUtil.h"
#include "march/MarchSimulator/PathLineMethod.h"
#include "march/UpdateManager.h"

namespace MarchSimulator {

void PathDrawer::Awake() { pathRenderer_ = gameObject()->GetComponent<engine::LineRenderer>(); }

engine::LineRenderer* PathDrawer::Renderer() {
  // Looks the renderer up again while none is held, so calls that come before Awake work too.
  // Callers still have to check for null.
  if (pathRenderer_.IsNull() && gameObject() != nullptr)
    pathRenderer_ = gameObject()->GetComponent<engine::LineRenderer>();
  return pathRenderer_.get();
}

void PathDrawer::SetColor(const engine::Color& value) {
  // An equal value, the initial white included, leaves the renderer untouched.
  if (value == color_) return;
  color_ = value;
  if (engine::LineRenderer* r = Renderer()) {
    r->SetStartColor(value);
    r->SetEndColor(value);
  }
}

void PathDrawer::SetSpeed(float value) {
  speed_ = value;
  ApplyMaterialProps();
}

void PathDrawer::DestroySelf() {
  if (gameObject() != nullptr) engine::Object::Destroy(gameObject());
}

void PathDrawer::SetData(std::shared_ptr<Path> path) {
  path_ = std::move(path);
  speed_ = 1.0f;
  ApplyMaterialProps();
  if (path_ == nullptr) return;
  if (IsOwnMarch()) {
    SetWidth(OwnWidth);
  } else {
    SetWidth(OtherWidth);
    if (engine::LineRenderer* r = Renderer()) r->SetNumCornerVertices(3);
  }
  // Set before the first Redraw because Hide returns early on an invisible drawer: for a route
  // that starts off screen, Hide must still clear the renderer's points.
  isVisible_ = true;
  ApplyMaterialProps();
  RegisterTick();
  Redraw();
}

void PathDrawer::SetWidth(float w) {
  width_ = w;
  if (engine::LineRenderer* r = Renderer()) r->SetWidthMultiplier(w);
  ApplyMaterialProps();
}

void PathDrawer::ApplyMaterialProps() {
  if (!propertyBlock_) propertyBlock_.emplace();
  // The factor is divided by the width, so the narrower 0.11 line gets about 1.8 times the value
  // of the 0.2 one. Every width change therefore has to come through here again.
  propertyBlock_->SetFloat("_XFactor", MapPathUtil::GetXFactor(width_));
  propertyBlock_->SetFloat("_Speed", speed_ * -8.0f);
  if (engine::LineRenderer* r = Renderer()) r->SetPropertyBlock(*propertyBlock_);
}

void PathDrawer::RegisterTick() {
  UpdateManager* ticker = UpdateManager::Instance();
  const UpdateManager::UpdateDelegate tick(this, &PathDrawer::Redraw);
  // Own routes never change, so only a view change redraws them; other routes follow a moving troop.
  if (IsOwnMarch()) {
    ticker->RegistUpdate(tick);
  } else {
    ticker->RegistForceUpdate(tick);
  }
}

void PathDrawer::UnregisterTick() {
  // There may be no ticker left at this point, and then there is nothing to unregister from.
  UpdateManager* ticker = UpdateManager::Existing();
  if (ticker == nullptr) return;
  // Must name the same object and method as RegisterTick. Removing it from both lists avoids
  // asking which kind of route this was, which would need a non-null path_.
  const UpdateManager::UpdateDelegate tick(this, &PathDrawer::Redraw);
  ticker->UnRegistUpdate(tick);
  ticker->UnRegistForceUpdate(tick);
}

// The delegate holds a plain pointer to this drawer, so it must leave the ticker before the drawer
// is gone.
void PathDrawer::OnDestroy() { UnregisterTick(); }

void PathDrawer::Redraw() {
  if (!active_ || path_ == nullptr || path_->IsEmpty()) return;
  // Spy is tested first, in line with IsOwnMarch, so a route with both flags is drawn as a spy's.
  if (path_->IsSpy) {
    DrawSpyLine();
  } else if (path_->IsSelfArmy) {
    DrawOwnPath();
  } else {
    DrawOtherPath();
  }
}

void PathDrawer::Hide() {
  if (!isVisible_) return;
  if (engine::LineRenderer* r = Renderer()) r->SetPositionCount(0);
  isVisible_ = false;
}

void PathDrawer::DrawSpyLine() {
  const UpdateManager* m = UpdateManager::Instance();
  PathLineDirect* line = FirstDirectLine();
  std::array<engine::Vector3, 2> points;
  engine::LineRenderer* r = Renderer();
  if (line == nullptr || r == nullptr || !PathLineMethod::GetCrossPos(*line, m->MinX(), m->MinZ(), m->Size(), points)) {
    Hide();
    return;
  }
  r->SetPositionCount(2);
  r->SetPosition(0, points[0]);
  r->SetPosition(1, points[1]);
  isVisible_ = true;
}

void PathDrawer::DrawOwnPath() {
  sIndex_ = eIndex_ = -1;
  const PathLine* first = nullptr;
  const PathLine* last = nullptr;
  for (const std::shared_ptr<PathLine>& line : path_->Lines) {
    if (line == nullptr || !PathLineMethod::IsInScreen(*line)) continue;
    if (first == nullptr) first = line.get();
    last = line.get();
  }
  engine::LineRenderer* r = Renderer();
  if (first == nullptr || r == nullptr) {
    Hide();
    return;
  }
  // Draws everything from the first visible line to the last, including lines between them that
  // are off screen, so the polyline stays in one piece. With ranges [0, 4), [4, 10) and [10, 14),
  // seeing only the middle line gives 6 points from index 4; seeing the outer two gives all 14.
  sIndex_ = first->StartIndex();
  eIndex_ = last->EndIndex();
  const int poses = static_cast<int>(path_->AllPoses.size());
  const int count = std::max(0, std::min(eIndex_, poses) - sIndex_);
  if (count != r->positionCount()) r->SetPositionCount(count);
  for (int k = 0; k < count; ++k) r->SetPosition(k, path_->AllPoses[static_cast<size_t>(sIndex_ + k)]);
  isVisible_ = true;
}

void PathDrawer::DrawOtherPath() {
  // Until a troop position arrives both lines still span the whole route, so there is no bend to
  // draw.
  if (!hasLineStart_) return;
  const UpdateManager* m = UpdateManager::Instance();
  PathLineDirect* firstLine = FirstDirectLine();
  PathLineDirect* secondLine = SecondDirectLine();
  std::array<engine::Vector3, 2> a;
  std::array<engine::Vector3, 2> b;
  const bool hasA = firstLine != nullptr && PathLineMethod::GetCrossPos(*firstLine, m->MinX(), m->MinZ(), m->Size(), a);
  const bool hasB =
      secondLine != nullptr && PathLineMethod::GetCrossPos(*secondLine, m->MinX(), m->MinZ(), m->Size(), b);
  engine::LineRenderer* r = Renderer();
  if ((!hasA && !hasB) || r == nullptr) {
    Hide();
    return;
  }
  // With both halves in view the troop's position is the middle point, joining the visible start
  // of the first line to the visible end of the second. Otherwise the one visible half is drawn
  // alone.
  if (hasA && hasB) {
    r->SetPositionCount(3);
    r->SetPosition(0, a[0]);
    r->SetPosition(1, lineStart_);
    r->SetPosition(2, b[1]);
  } else {
    const std::array<engine::Vector3, 2>& only = hasA ? a : b;
    r->SetPositionCount(2);
    r->SetPosition(0, only[0]);
    r->SetPosition(1, only[1]);
  }
  isVisible_ = true;
}

void PathDrawer::SetDLineStart(float x, float y, float z) {
  // Own routes and spies have no troop position to bend at.
  if (path_ == nullptr || path_->IsSelfArmy || path_->IsSpy) return;
  lineStart_ = engine::Vector3(x, y, z);
  hasLineStart_ = true;
  // The lines belong to the cached route: every drawer of the same route sees the troop move.
  if (PathLineDirect* line = FirstDirectLine()) {
    // On a route from x = 10.5 to 20.5 with the troop at 15, the first line becomes 10.5 to 15 and
    // the second 15 to 20.5. The end moves first because CompareY works from the stored heights.
    line->SetTo(x, y, z);
    line->CompareY();
    line->CalABC();
  }
  if (PathLineDirect* line = SecondDirectLine()) {
    line->SetFrom(x, y, z);
    line->CompareY();
    line->CalABC();
  }
}

PathLineDirect* PathDrawer::FirstDirectLine() {
  if (!firstTaken_ && path_ != nullptr && !path_->Lines.empty()) {
    // The cast runs once and its result is kept, even when it is null because the line is not a
    // direct one.
    firstLine_ = std::dynamic_pointer_cast<PathLineDirect>(path_->Lines[0]);
    firstTaken_ = true;
  }
  return firstLine_.get();
}

PathLineDirect* PathDrawer::SecondDirectLine() {
  if (!secondTaken_ && path_ != nullptr && path_->Lines.size() > 1) {
    secondLine_ = std::dynamic_pointer_cast<PathLineDirect>(path_->Lines[1]);
    secondTaken_ = true;
  }
  return secondLine_.get();
}

}  // namespace MarchSimulator
