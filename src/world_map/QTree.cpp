/*
 * Finds stored shapes by area in a tree of nested rectangles. Adding, removing and querying all
 * descend from the root, entering only nodes the shape or area intersects, and do their work in
 * the bottom nodes. Removal retraces the path of insertion by testing the same shape again, so a
 * leaf's shape must not change while it is stored. The id map owns the leaves and the nodes hold
 * raw pointers, so a leaf has to leave the nodes before its map entry is erased.
 */
#include "world_map/QTree.h"

#include <algorithm>
#include <string>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

using engine::detail::WrappingAdd;
using engine::detail::WrappingSub;

int32_t RectInt::Right() const { return WrappingAdd(left, width); }
int32_t RectInt::Bottom() const { return WrappingAdd(top, height); }

bool RectInt::Intersect(const RectInt& other) const {
  if (left >= other.Right()) return false;
  if (other.left >= Right()) return false;
  return top < other.Bottom() && other.top < Bottom();
}

bool RectInt::IsSame(const Intersector& other) const {
  const auto* r = dynamic_cast<const RectInt*>(&other);
  return r != nullptr && r->left == left && r->top == top && r->width == width && r->height == height;
}

namespace {

// One boundary of the Liang-Barsky clip: narrows [t0, t1] or fails.
bool ClipTest(float p, float q, float& t0, float& t1) {
  // The segment runs parallel to this boundary: q is its distance on the inner side, so a negative
  // q puts all of it outside. This also keeps the division below from dividing by zero.
  if (p == 0.0f) return q >= 0.0f;
  const float r = q / p;
  // Negative p means the segment enters across this boundary and raises t0; positive p means it
  // leaves and lowers t1. For x from 0 to 10 and a rectangle from 5 to 8, the left side gives -5 /
  // -10, so t0 = 0.5, and the right side gives 8 / 10, so t1 = 0.8.
  if (p < 0.0f) {
    if (r > t1) return false;
    if (r > t0) t0 = r;
  } else {
    if (r < t0) return false;
    if (r < t1) t1 = r;
  }
  return true;
}

}  // namespace

bool SegmentInt::Intersect(const RectInt& rect) const {
  float t0 = 0.0f, t1 = 1.0f;
  const auto f = [](int32_t v) { return static_cast<float>(v); };
  const int32_t dx = WrappingSub(toX, fromX);
  const int32_t dy = WrappingSub(toY, fromY);
  // The four tests share t0 and t1, so each narrows what the earlier ones left. A segment of zero
  // length has p = 0 in all four and becomes a point-in-rectangle test.
  return ClipTest(f(WrappingSub(0, dx)), f(WrappingSub(fromX, rect.left)), t0, t1) &&
         ClipTest(f(dx), f(WrappingSub(rect.Right(), fromX)), t0, t1) &&
         ClipTest(f(WrappingSub(0, dy)), f(WrappingSub(fromY, rect.top)), t0, t1) &&
         ClipTest(f(dy), f(WrappingSub(rect.Bottom(), fromY)), t0, t1);
}

bool SegmentInt::IsSame(const Intersector& other) const {
  const auto* s = dynamic_cast<const SegmentInt*>(&other);
  return s != nullptr && s->fromX == fromX && s->fromY == fromY && s->toX == toX && s->toY == toY;
}

QTreeNode::QTreeNode(int32_t left, int32_t top, int32_t width, int32_t height, int32_t minWidth)
    : rect(left, top, width, height) {
  if (width <= minWidth) return;
  const int32_t w = width / 2;
  const int32_t h = height / 2;
  const int32_t midX = WrappingAdd(left, w);
  const int32_t midY = WrappingAdd(top, h);
  // Each child is constructed with its whole subtree, so growing the vector in between would
  // relocate finished subtrees.
  children.reserve(4);
  children.emplace_back(left, top, w, h, minWidth);
  // Subtracting the half instead of reusing it leaves no gap: width 5 from left 0 gives children
  // covering 0 to 2 and 2 to 5.
  children.emplace_back(midX, top, width - w, h, minWidth);
  children.emplace_back(left, midY, w, height - h, minWidth);
  children.emplace_back(midX, midY, width - w, height - h, minWidth);
}

bool QTreeNode::AddLeaf(Leaf* leaf) {
  if (!leaf->insector->Intersect(rect)) return false;
  if (!children.empty()) {
    for (QTreeNode& child : children) child.AddLeaf(leaf);
  } else {
    leaves.push_back(leaf);
  }
  return true;
}

void QTreeNode::RemoveLeaf(Leaf* leaf) {
  if (!leaf->insector->Intersect(rect)) return;
  if (!children.empty()) {
    for (QTreeNode& child : children) child.RemoveLeaf(leaf);
  } else {
    const auto it = std::find(leaves.begin(), leaves.end(), leaf);
    // Erasing in place keeps the remaining leaves in insertion order, which the order of query
    // results depends on.
    if (it != leaves.end()) leaves.erase(it);
  }
}

void QTreeNode::CollectIntersects(const RectInt& query, std::vector<int64_t>& found, uint64_t stamp) {
  if (!query.Intersect(rect)) return;
  if (!children.empty()) {
    for (QTreeNode& child : children) child.CollectIntersects(query, found, stamp);
    return;
  }
  for (Leaf* leaf : leaves) {
    // Touching this node is not enough, since an item may cross the node outside the queried area.
    // A leaf that fails stays unstamped and is simply tested again in the next node holding it.
    if (leaf->stamp == stamp || !leaf->insector->Intersect(query)) continue;
    leaf->stamp = stamp;
    found.push_back(leaf->id);
  }
}

void QTreeNode::ClearLeaves() {
  leaves.clear();
  for (QTreeNode& child : children) child.ClearLeaves();
}

namespace {

int32_t CappedMinWidth(int32_t width, int32_t minWidth) {
  minWidth = std::max<int32_t>(minWidth, 1);
  if (QTree::DepthFor(width, minWidth) <= QTree::kMaxDepth) return minWidth;
  engine::Log::Warning("QTree: width / minWidth is too large; minWidth raised to stay within " +
                       std::to_string(QTree::kMaxDepth) + " levels");
  // The widest node at the deepest allowed level.
  int32_t w = width;
  // Follows the larger half down, as DepthFor does. Width 1000 with minWidth 1 needs 10 levels;
  // nine halvings give 500, 250, 125, 63, 32, 16, 8, 4, 2, so 2 is returned and the tree ends at
  // level 9.
  for (int32_t d = 0; d < QTree::kMaxDepth; ++d) w -= w / 2;
  return w;
}

}  // namespace

int32_t QTree::DepthFor(int32_t width, int32_t minWidth) {
  minWidth = std::max<int32_t>(minWidth, 1);
  int32_t depth = 0;
  // The larger half, width - width / 2, splits on.
  for (int32_t w = width; w > minWidth; w -= w / 2) ++depth;
  return depth;
}

// The base constructor builds all nodes, so the width limit has to be capped before it runs.
QTree::QTree(int32_t left, int32_t top, int32_t width, int32_t height, int32_t minWidth)
    : QTreeNode(left, top, width, height, CappedMinWidth(width, minWidth)) {}

void QTree::AddRect(int64_t id, int32_t left, int32_t top, int32_t width, int32_t height) {
  AddItem(id, std::make_unique<RectInt>(left, top, width, height));
}

void QTree::AddSegment(int64_t id, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  AddItem(id, std::make_unique<SegmentInt>(fromX, fromY, toX, toY));
}

void QTree::AddItem(int64_t id, std::unique_ptr<Intersector> shape) {
  if (const auto it = items.find(id); it != items.end()) {
    if (it->second->insector->IsSame(*shape)) return;
    // The old leaf still carries the old shape, which is what leads to the nodes holding it.
    RemoveLeaf(it->second.get());
    items.erase(it);
  }
  auto leaf = std::make_unique<Leaf>(id, std::move(shape));
  // When the shape misses the root, no node has taken the pointer, so the leaf can be freed on
  // return.
  if (AddLeaf(leaf.get())) items.emplace(id, std::move(leaf));
}

void QTree::Remove(int64_t id) {
  const auto it = items.find(id);
  if (it == items.end()) return;
  RemoveLeaf(it->second.get());
  items.erase(it);
}

std::vector<int64_t> QTree::GetInterects(int32_t left, int32_t top, int32_t width, int32_t height) {
  hits.clear();
  // The stamp is raised before use, so the first query runs with 1 and new leaves, stamped 0, do
  // not count as already found.
  CollectIntersects(RectInt(left, top, width, height), hits, ++queryStamp);
  return hits;
}

std::vector<int64_t> QTree::RemoveInArea(int32_t left, int32_t top, int32_t width, int32_t height) {
  // The ids are gathered first because removing a leaf changes the very lists a query walks
  // through.
  std::vector<int64_t> removed = GetInterects(left, top, width, height);
  for (const int64_t id : removed) Remove(id);
  return removed;
}

void QTree::Clear() {
  ClearLeaves();
  items.clear();
}
