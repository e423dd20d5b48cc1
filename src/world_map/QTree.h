#pragma once
// Integer quad tree for the world-map scripts: rectangles and segments stored under 64-bit ids, queried by
// area. The tree is built to full depth up front and never changes shape; an item is referenced from every
// leaf node it touches, and a query reports each id once. Main thread only.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class RectInt;

// The shape of a stored item.
class Intersector {
 public:
  virtual ~Intersector() = default;
  virtual bool Intersect(const RectInt& rect) const = 0;
  // Same class and the same four integers.
  virtual bool IsSame(const Intersector& other) const = 0;
};

// Axis-aligned rectangle on a plane whose y grows downwards; edges are half-open for Intersect.
class RectInt final : public Intersector {
 public:
  int32_t left = 0, top = 0, width = 0, height = 0;

  RectInt() = default;
  RectInt(int32_t left, int32_t top, int32_t width, int32_t height)
      : left(left), top(top), width(width), height(height) {}

  // 32-bit wrap-around, as the coordinates are 32-bit.
  int32_t Right() const;
  int32_t Bottom() const;
  float X() const { return static_cast<float>(left) + static_cast<float>(width) * 0.5f; }
  float Y() const { return static_cast<float>(top) + static_cast<float>(height) * 0.5f; }

  // Overlap with positive area on both axes: rectangles sharing only an edge do not intersect.
  bool Intersect(const RectInt& other) const override;
  bool IsSame(const Intersector& other) const override;
};

// Integer line segment; it intersects a rectangle it touches, the rectangle's boundary included.
class SegmentInt final : public Intersector {
 public:
  int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;

  SegmentInt() = default;
  SegmentInt(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
      : fromX(fromX), fromY(fromY), toX(toX), toY(toY) {}

  // Liang-Barsky clip against the closed rectangle.
  bool Intersect(const RectInt& rect) const override;
  // A segment with its ends swapped is a different shape.
  bool IsSame(const Intersector& other) const override;
};

// One stored item; nodes refer to it by identity.
class Leaf {
 public:
  Leaf(int64_t id, std::unique_ptr<Intersector> insector) : id(id), insector(std::move(insector)) {}
  int64_t id;
  std::unique_ptr<Intersector> insector;
  uint64_t stamp = 0;  // the last query that reported it
};

class QTreeNode {
 public:
  // Builds the whole subtree: a node wider than minWidth gets four children, the larger halves to the right
  // and bottom. Only the width decides the split.
  QTreeNode(int32_t left, int32_t top, int32_t width, int32_t height, int32_t minWidth);

  RectInt rect;
  // Exactly four, or none for a leaf node.
  std::vector<QTreeNode> children;
  // Items touching this node; only leaf nodes hold any. Not owned (the tree's `items` owns them).
  std::vector<Leaf*> leaves;

  int32_t Left() const { return rect.left; }
  int32_t Top() const { return rect.top; }
  int32_t Width() const { return rect.width; }
  int32_t Height() const { return rect.height; }
  int32_t Right() const { return rect.Right(); }
  int32_t Bottom() const { return rect.Bottom(); }

 protected:
  // False when the shape misses this node; otherwise stored in every leaf node below that it touches.
  bool AddLeaf(Leaf* leaf);
  void RemoveLeaf(Leaf* leaf);
  void CollectIntersects(const RectInt& query, std::vector<int64_t>& found, uint64_t stamp);
  void ClearLeaves();
};

class QTree : public QTreeNode {
 public:
  // The tree is built whole: 4^depth leaf nodes of about 100 bytes each. Depth 9 is 262 144 of them.
  static constexpr int32_t kMaxDepth = 9;
  // Levels below the root a tree of this width splits into.
  static int32_t DepthFor(int32_t width, int32_t minWidth);

  // minWidth below 1 is taken as 1 (a width of 1 would otherwise split forever); a minWidth that would
  // pass kMaxDepth is raised until it does not (logged).
  QTree(int32_t left, int32_t top, int32_t width, int32_t height, int32_t minWidth);
  QTree(const QTree&) = delete;
  QTree& operator=(const QTree&) = delete;

  void AddRect(int64_t id, int32_t left, int32_t top, int32_t width, int32_t height);
  void AddSegment(int64_t id, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
  // The same shape again changes nothing; another shape replaces the old one. A shape that misses the root
  // rectangle is not stored (and drops an earlier item of that id).
  void AddItem(int64_t id, std::unique_ptr<Intersector> shape);
  void Remove(int64_t id);
  // Ids of the items touching the area, each once, in the order first found (children 0 to 3, depth first;
  // within a leaf node in insertion order).
  std::vector<int64_t> GetInterects(int32_t left, int32_t top, int32_t width, int32_t height);
  // Removes and answers what GetInterects answers for the area.
  std::vector<int64_t> RemoveInArea(int32_t left, int32_t top, int32_t width, int32_t height);
  void Clear();

  size_t Count() const { return items.size(); }
  bool Contains(int64_t id) const { return items.contains(id); }

 private:
  std::unordered_map<int64_t, std::unique_ptr<Leaf>> items;
  // Reused by every query, so that the only allocation of a query is its answer. Each id has one leaf, so a
  // leaf seen in the current query (its stamp matches) is an id already found.
  std::vector<int64_t> hits;
  uint64_t queryStamp = 0;
};
