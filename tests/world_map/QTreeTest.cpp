/*
 * Checks a quad tree that stores rectangles and segments under integer ids and answers which of
 * them meet an area. The node shape is fixed when the tree is built; adding an item only puts
 * references into the leaf nodes it touches, so one item can sit in many nodes while a query still
 * reports its id once. Rectangles are half-open and segments count the boundary, and the expected
 * query results rest on that difference.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "world_map/QTree.h"

namespace {

using Ids = std::vector<int64_t>;

// Visits every leaf node.
void ForEachLeafNode(const QTreeNode& node, const std::function<void(const QTreeNode&)>& f) {
  if (node.children.empty()) {
    f(node);
    return;
  }
  // A fatal assertion returns from the current function only, and needs one that returns void. It
  // stops this branch before a node with a wrong child count is walked.
  ASSERT_EQ(node.children.size(), 4u);
  for (const QTreeNode& c : node.children) ForEachLeafNode(c, f);
}

TEST(QTreeTest, ShapeIsFixedByWidth) {
  // A node splits only while it is wider than the minimum, so 100 against 100 stays a single leaf
  // node.
  QTree single(0, 0, 100, 100, 100);
  EXPECT_TRUE(single.children.empty());

  QTree tree(0, 0, 5, 5, 1);
  ASSERT_EQ(tree.children.size(), 4u);
  // Children come in the order top left, top right, bottom left, bottom right. An odd size gives
  // the extra unit to the right and bottom: 5 splits into 2 and 3, and 3 into 1 and 2, so the four
  // children cover the parent without gap or overlap.
  const auto& c = tree.children;
  EXPECT_EQ((std::vector<int32_t>{c[0].Left(), c[0].Top(), c[0].Width(), c[0].Height()}),
            (std::vector<int32_t>{0, 0, 2, 2}));
  EXPECT_EQ((std::vector<int32_t>{c[1].Left(), c[1].Top(), c[1].Width(), c[1].Height()}),
            (std::vector<int32_t>{2, 0, 3, 2}));
  EXPECT_EQ((std::vector<int32_t>{c[2].Left(), c[2].Top(), c[2].Width(), c[2].Height()}),
            (std::vector<int32_t>{0, 2, 2, 3}));
  EXPECT_EQ((std::vector<int32_t>{c[3].Left(), c[3].Top(), c[3].Width(), c[3].Height()}),
            (std::vector<int32_t>{2, 2, 3, 3}));
  EXPECT_EQ(c[1].children[0].Width(), 1);
  EXPECT_EQ(c[1].children[1].Width(), 2);
  int leafNodes = 0;
  ForEachLeafNode(tree, [&](const QTreeNode& n) {
    ++leafNodes;
    EXPECT_LE(n.Width(), 1);
  });
  EXPECT_GT(leafNodes, 4);

  QTree zero(0, 0, 8, 8, 0);  // a minWidth below 1 does not split forever
  ForEachLeafNode(zero, [](const QTreeNode& n) { EXPECT_EQ(n.Width(), 1); });
}

TEST(QTreeTest, RectIntersectIsHalfOpen) {
  const RectInt a(0, 0, 10, 10);
  struct Case {
    RectInt b;
    bool hit;
  };
  // Right() and the bottom are exclusive: a rectangle starting at 10 misses one that covers 0 to
  // 10, while one starting at 9 shares a single unit with it. The test must also give the same
  // answer with the two swapped.
  for (const Case& c : std::vector<Case>{{{10, 0, 5, 5}, false},
                                         {{0, 10, 5, 5}, false},
                                         {{-5, -5, 5, 5}, false},
                                         {{9, 9, 5, 5}, true},
                                         {{-5, 3, 6, 1}, true},
                                         {{2, 2, 1, 1}, true}}) {
    EXPECT_EQ(a.Intersect(c.b), c.hit) << c.b.left << "," << c.b.top;
    EXPECT_EQ(c.b.Intersect(a), c.hit);
  }
  EXPECT_EQ(a.Right(), 10);
  // X() and Y() are the centre, with halves kept: 1 + 3 / 2 = 2.5 and 2 + 5 / 2 = 4.5.
  EXPECT_FLOAT_EQ(RectInt(1, 2, 3, 5).X(), 2.5f);
  EXPECT_FLOAT_EQ(RectInt(1, 2, 3, 5).Y(), 4.5f);
}

TEST(QTreeTest, SegmentIntersectIncludesTheBoundary) {
  const RectInt r(10, 10, 10, 10);
  struct Case {
    SegmentInt s;
    bool hit;
  };
  // Here the edges 10 and 20 both belong to the rectangle, so touching one counts and 21 is the
  // first miss. The crossing cases have both ends outside, so testing the end points alone would
  // not find them.
  for (const Case& c : std::vector<Case>{{{0, 0, 10, 10}, true},     // ends on the corner
                                         {{0, 15, 10, 15}, true},    // ends on the left edge
                                         {{0, 15, 9, 15}, false},    // stops short
                                         {{5, 5, 25, 25}, true},     // crosses, both ends outside
                                         {{0, 30, 30, 0}, true},     // crosses the diagonal
                                         {{0, 21, 30, 21}, false},   // passes below
                                         {{15, 15, 15, 15}, true},   // a point inside
                                         {{20, 20, 20, 20}, true},   // a point on the corner
                                         {{21, 15, 21, 15}, false},  // a point outside
                                         {{15, 0, 15, 9}, false},    // vertical, short of the top
                                         {{15, 0, 15, 10}, true}}) {
    EXPECT_EQ(c.s.Intersect(r), c.hit) << c.s.fromX << "," << c.s.fromY << " " << c.s.toX << "," << c.s.toY;
  }
  // Sameness covers the class and the direction: a reversed segment is a different shape, as is a
  // rectangle with equal numbers.
  EXPECT_TRUE(SegmentInt(1, 2, 3, 4).IsSame(SegmentInt(1, 2, 3, 4)));
  EXPECT_FALSE(SegmentInt(1, 2, 3, 4).IsSame(SegmentInt(3, 4, 1, 2)));
  EXPECT_FALSE(SegmentInt(1, 2, 3, 4).IsSame(RectInt(1, 2, 3, 4)));
  EXPECT_FALSE(RectInt(1, 2, 3, 4).IsSame(SegmentInt(1, 2, 3, 4)));
}

// Halving 64 down to 8 gives 8 × 8 leaf nodes of 8 units each.
class QTreeItemsTest : public ::testing::Test {
 protected:
  QTree tree{0, 0, 64, 64, 8};
};

TEST_F(QTreeItemsTest, QueriesReportEachIdOnceInFoundOrder) {
  tree.AddRect(7, 4, 4, 40, 40);  // spans many leaf nodes
  tree.AddRect(3, 1, 1, 2, 2);
  tree.AddSegment(5, 0, 63, 63, 0);
  // Item 7 covers 4 to 44 and so lies in 6 × 6 = 36 leaf nodes, yet appears once. Ids come in the
  // order the walk meets them, which here differs from their numeric order.
  EXPECT_EQ(tree.GetInterects(0, 0, 64, 64), (Ids{7, 3, 5}));
  // Item 7 shares the leaf node searched here but starts at 4, where the area ends, so items must
  // be tested themselves and not just their nodes.
  EXPECT_EQ(tree.GetInterects(0, 0, 4, 4), (Ids{3}));
  EXPECT_EQ(tree.GetInterects(44, 44, 10, 10), Ids{});
  EXPECT_EQ(tree.GetInterects(44, 0, 10, 10), (Ids{5}));
  EXPECT_EQ(tree.GetInterects(44, 44, 1, 1), Ids{});  // the area only shares an edge with item 7
}

TEST_F(QTreeItemsTest, SameIdReplacesOrKeeps) {
  tree.AddRect(1, 0, 0, 4, 4);
  // Adding an identical shape under a known id must not add a second reference; a different shape
  // takes the old one's place, so the old position stops answering.
  tree.AddRect(1, 0, 0, 4, 4);
  EXPECT_EQ(tree.Count(), 1u);
  EXPECT_EQ(tree.GetInterects(0, 0, 64, 64), (Ids{1}));
  tree.AddRect(1, 50, 50, 4, 4);
  EXPECT_EQ(tree.GetInterects(0, 0, 10, 10), Ids{});
  EXPECT_EQ(tree.GetInterects(48, 48, 10, 10), (Ids{1}));
  tree.AddSegment(1, 50, 50, 53, 53);  // another class with the same integers is another shape
  EXPECT_EQ(tree.GetInterects(48, 48, 10, 10), (Ids{1}));
  EXPECT_EQ(tree.Count(), 1u);
}

TEST_F(QTreeItemsTest, ItemsOutsideTheRootAreNotStored) {
  tree.AddRect(9, 100, 100, 5, 5);
  EXPECT_FALSE(tree.Contains(9));
  // Removing an id that was not stored is allowed and changes nothing.
  tree.Remove(9);
  EXPECT_EQ(tree.GetInterects(-1000, -1000, 5000, 5000), Ids{});
  // Moving a stored item outside drops it.
  tree.AddRect(2, 1, 1, 1, 1);
  // The old shape goes although the new one touches no leaf node, so the id disappears instead of
  // staying at its former place.
  tree.AddRect(2, 200, 1, 1, 1);
  EXPECT_FALSE(tree.Contains(2));
  EXPECT_EQ(tree.GetInterects(0, 0, 64, 64), Ids{});
}

TEST_F(QTreeItemsTest, RemoveInAreaAnswersWhatItRemoved) {
  tree.AddRect(1, 0, 0, 4, 4);
  // Covers 30 to 34 and so straddles the split at 32, which puts it in four leaf nodes that must
  // all give it up.
  tree.AddRect(2, 30, 30, 4, 4);
  tree.AddSegment(3, 2, 60, 60, 60);
  EXPECT_EQ(tree.RemoveInArea(0, 0, 40, 40), (Ids{1, 2}));
  EXPECT_EQ(tree.GetInterects(0, 0, 40, 40), Ids{});
  EXPECT_EQ(tree.GetInterects(0, 0, 64, 64), (Ids{3}));
  // No leaf node still refers to a removed item.
  size_t refs = 0;
  ForEachLeafNode(tree, [&](const QTreeNode& n) { refs += n.leaves.size(); });
  size_t expected = 0;
  // Only item 3 is left. At y = 60 it runs through the bottom row from x = 2 to 60 and touches all
  // 8 leaf nodes there, so 8 references are expected.
  ForEachLeafNode(tree, [&](const QTreeNode& n) { expected += SegmentInt(2, 60, 60, 60).Intersect(n.rect) ? 1 : 0; });
  EXPECT_EQ(refs, expected);
}

TEST_F(QTreeItemsTest, ClearForgetsEverything) {
  tree.AddRect(1, 0, 0, 4, 4);
  tree.AddSegment(2, 0, 0, 63, 63);
  tree.Clear();
  EXPECT_EQ(tree.GetInterects(0, 0, 64, 64), Ids{});
  EXPECT_EQ(tree.Count(), 0u);
  // The same id and shape as before Clear: if the tree still remembered the id, it would take this
  // for an unchanged item, and the query would find nothing.
  tree.AddRect(1, 0, 0, 4, 4);  // stored afresh
  EXPECT_EQ(tree.GetInterects(0, 0, 64, 64), (Ids{1}));
  tree.Remove(1);
  EXPECT_EQ(tree.GetInterects(0, 0, 64, 64), Ids{});
}

}  // namespace
