#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/log/LogCapture.h"
#include "foundation/CompactArray.h"

using Vantor::CompactArray;

namespace {

struct Item {
  virtual ~Item() = default;
  int id = 0;
};
struct Special : Item {};

class CompactArrayTest : public ::testing::Test {
 protected:
  Item a{}, b{}, c{}, d{}, e{};
  CompactArray<Item*> Filled() {
    CompactArray<Item*> array;
    array.AddRange(std::vector<Item*>{&a, &b, &c, &d});
    return array;
  }
  static std::vector<Item*> Contents(const CompactArray<Item*>& array) { return array.ToArray(); }
};

}  // namespace

TEST_F(CompactArrayTest, GrowthDoublesFromTheDefaultCapacity) {
  CompactArray<Item*> array;
  EXPECT_EQ(array.Capacity(), 4);
  for (Item* item : {&a, &b, &c, &d}) array.Add(item);
  EXPECT_TRUE(array.IsFull());
  array.Add(&e);
  EXPECT_EQ(array.Capacity(), 8);
  EXPECT_EQ(Contents(array), (std::vector<Item*>{&a, &b, &c, &d, &e}));
  EXPECT_EQ(array.First(), &a);
  EXPECT_EQ(array.Last(), &e);
}

TEST_F(CompactArrayTest, ZeroCapacityStillGrowsOnAdd) {
  engine::LogCapture log;
  for (int capacity : {0, -3}) {
    CompactArray<Item*> array(capacity);
    EXPECT_EQ(array.Capacity(), 0);
    array.Add(&a);
    EXPECT_EQ(array.Capacity(), 4);
    EXPECT_EQ(array.Last(), &a);
  }
  EXPECT_TRUE(log.Contains("negative capacity -3"));
}

TEST_F(CompactArrayTest, SetNullKeepsIndicesUntilCompact) {
  CompactArray<Item*> array = Filled();
  array.SetNull(1);
  array.SetNull(2);
  EXPECT_EQ(array.Count(), 4);
  EXPECT_TRUE(array.IsDirty());
  EXPECT_FALSE(array.Contains(&b));
  EXPECT_FALSE(array.Contains(nullptr));  // an empty slot matches nothing
  EXPECT_EQ(array.IndexOf(&d), 3);
  EXPECT_TRUE(array.Compact());
  EXPECT_EQ(Contents(array), (std::vector<Item*>{&a, &d}));
  EXPECT_EQ(array.Get(2), nullptr);  // vacated slots are emptied
  EXPECT_EQ(array.Get(3), nullptr);
  EXPECT_FALSE(array.Compact());
}

TEST_F(CompactArrayTest, SetPastCountExtendsCountWithEmptySlots) {
  CompactArray<Item*> array(16);
  array.Add(&a);
  array.Add(&b);
  array.Set(10, &c);
  EXPECT_EQ(array.Count(), 11);
  for (int i = 2; i < 10; ++i) EXPECT_EQ(array[i], nullptr) << i;
  EXPECT_EQ(array[10], &c);
}

TEST_F(CompactArrayTest, OutOfCapacityReadsAreEmptyAndWritesAreRefused) {
  engine::LogCapture log;
  CompactArray<Item*> array = Filled();
  EXPECT_EQ(array.Get(4), nullptr);
  EXPECT_EQ(array.Get(1000), nullptr);
  EXPECT_EQ(array[-1], nullptr);
  array.Set(4, &e);
  array.Set(-1, &e);
  array.SetNull(99);
  EXPECT_EQ(Contents(array), (std::vector<Item*>{&a, &b, &c, &d}));
  EXPECT_EQ(array.Capacity(), 4);
  EXPECT_FALSE(array.IsDirty());
  EXPECT_EQ(log.Count("outside capacity 4"), 3u);
}

TEST_F(CompactArrayTest, InsertMovesSlotsUpAndRefusesPositionsPastCount) {
  engine::LogCapture log;
  CompactArray<Item*> array = Filled();
  array.Insert(1, &e);
  EXPECT_EQ(Contents(array), (std::vector<Item*>{&a, &e, &b, &c, &d}));
  EXPECT_EQ(array.Capacity(), 8);
  array.AddFirst(&d);
  array.Insert(array.Count(), &a);  // at Count is an append
  EXPECT_EQ(Contents(array), (std::vector<Item*>{&d, &a, &e, &b, &c, &d, &a}));

  array.Insert(array.Count() + 1, &b);
  array.Insert(-1, &b);
  EXPECT_EQ(array.Count(), 7);
  EXPECT_EQ(array.Get(7), nullptr);
  EXPECT_EQ(log.Count("CompactArray.Insert"), 2u);
}

TEST_F(CompactArrayTest, RemovalForms) {
  CompactArray<Item*> array = Filled();
  array.Add(&b);
  EXPECT_TRUE(array.Remove(&b));  // the first match only
  EXPECT_EQ(Contents(array), (std::vector<Item*>{&a, &c, &d, &b}));
  EXPECT_FALSE(array.Remove(&e));
  EXPECT_EQ(array.LastIndexOf(&b), 3);
  array.RemoveAt(0);
  array.RemoveAt(3);   // at Count: nothing
  array.RemoveAt(-1);  // nothing
  EXPECT_EQ(Contents(array), (std::vector<Item*>{&c, &d, &b}));
  EXPECT_EQ(array.RemoveLast(), &b);
  EXPECT_EQ(array.Count(), 2);
  EXPECT_EQ(array.Get(2), nullptr);

  CompactArray<Item*> empty;
  EXPECT_EQ(empty.RemoveLast(), nullptr);
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Last(), nullptr);
}

TEST_F(CompactArrayTest, ClearKeepsStorageAndSetCopiesUsedSlots) {
  CompactArray<Item*> array = Filled();
  array.Add(&e);
  array.Clear();
  EXPECT_TRUE(array.IsEmpty());
  EXPECT_EQ(array.Capacity(), 8);
  EXPECT_EQ(array.Get(0), nullptr);

  CompactArray<Item*> source = Filled();
  array.Set(source);
  EXPECT_EQ(Contents(array), Contents(source));
  array.Set(array);  // copying itself keeps it
  EXPECT_EQ(Contents(array), Contents(source));
}

TEST_F(CompactArrayTest, ResizeCutsCountAndRefusesNegative) {
  engine::LogCapture log;
  CompactArray<Item*> array = Filled();
  array.Resize(2);
  EXPECT_EQ(array.Capacity(), 2);
  EXPECT_EQ(Contents(array), (std::vector<Item*>{&a, &b}));
  array.Resize(-1);
  EXPECT_EQ(array.Capacity(), 2);
  EXPECT_TRUE(log.Contains("negative capacity"));
}

TEST_F(CompactArrayTest, SortAndTryGet) {
  a.id = 3;
  b.id = 1;
  c.id = 2;
  Special special;
  CompactArray<Item*> array;
  array.AddRange({&a, &b, &c});
  array.Sort([](Item* x, Item* y) { return x->id - y->id; });
  EXPECT_EQ(Contents(array), (std::vector<Item*>{&b, &c, &a}));
  EXPECT_EQ(array.TryGet<Special>(), nullptr);
  array.Add(&special);
  EXPECT_EQ(array.TryGet<Special>(), &special);
  // A comparer that is no order at all must not take the sort outside the slots.
  array.Sort([](Item*, Item*) { return -1; });
  EXPECT_EQ(array.Count(), 4);
}

TEST_F(CompactArrayTest, ForeachPassesAllowSetNullDuringThePass) {
  CompactArray<Item*> array = Filled();
  array.SetNull(2);
  std::vector<Item*> seen;
  std::vector<int32_t> indices;
  array.Foreach([&](Item* item, int32_t index) {
    seen.push_back(item);
    indices.push_back(index);
    if (item == &a) array.SetNull(1);
  });
  EXPECT_EQ(seen, (std::vector<Item*>{&a, nullptr, nullptr, &d}));
  EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 3}));

  seen.clear();
  array.ForeachBreakReverse([&](Item* item) {
    seen.push_back(item);
    return item == nullptr;
  });
  EXPECT_EQ(seen, (std::vector<Item*>{&d, nullptr}));

  seen.clear();
  array.ForeachBreak([&](Item* item, int32_t) {
    seen.push_back(item);
    return item == &a;
  });
  EXPECT_EQ(seen, (std::vector<Item*>{&a}));
}

TEST_F(CompactArrayTest, ReversePassSkipsSlotsRemovedBehindIt) {
  CompactArray<Item*> array = Filled();
  std::vector<Item*> seen;
  array.ForeachReverse([&](Item* item) {
    seen.push_back(item);
    if (item == &d) {
      array.RemoveLast();
      array.RemoveLast();
      array.RemoveLast();
    }
  });
  EXPECT_EQ(seen, (std::vector<Item*>{&d, &a}));
}

TEST_F(CompactArrayTest, AddDuringAPassDoesNotInvalidateTheHandlersItem) {
  CompactArray<Item*> array;
  array.Add(&a);
  std::vector<Item*> seen;
  array.Foreach([&](Item* item) {
    // Growing reallocates the slots while the handler holds its item.
    for (int i = 0; i < 8; ++i) array.Add(&b);
    seen.push_back(item);
    if (array.Count() > 20) array.Clear();
  });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), &a);
}

TEST(CompactArrayValues, SharedPointersUseNullAsEmpty) {
  auto one = std::make_shared<int>(1);
  CompactArray<std::shared_ptr<int>> array;
  array.Add(one);
  array.Add(std::make_shared<int>(2));
  array.SetNull(0);
  EXPECT_EQ(one.use_count(), 1);  // emptying releases the reference
  EXPECT_TRUE(array.Compact());
  ASSERT_EQ(array.Count(), 1);
  EXPECT_EQ(*array.First(), 2);
}

TEST(CompactArrayValues, DestroyedObjectHandlesReadAsEmpty) {
  engine::Object kept("kept");
  engine::Object gone("gone");
  CompactArray<engine::Ref<engine::Object>> array;
  const engine::Ref<engine::Object> goneRef(&gone);
  array.Add(goneRef);
  array.Add(&kept);
  engine::Object::Destroy(&gone);
  EXPECT_FALSE(array.Contains(goneRef));
  EXPECT_EQ(array.IndexOf(&kept), 1);
  array.SetNull(1);
  array.Add(&kept);
  EXPECT_TRUE(array.Compact());  // the dead handle goes with the emptied slot
  ASSERT_EQ(array.Count(), 1);
  EXPECT_EQ(array.First().get(), &kept);
}
