#include "resources/AB.h"

#include <gtest/gtest.h>

#include "engine/log/LogCapture.h"
#include "resources/ABIndexer.h"

using Strings = std::vector<std::string>;

TEST(AB, ParseReadsEachField) {
  auto r = AB::Parse("ui=Assets/HotRes/UI/=7=a,,b=base,fonts=2048=h2==9F3C");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bundle, "ui");
  EXPECT_EQ(r->prefix, "Assets/HotRes/UI/");
  EXPECT_EQ(r->priority, 7u);
  EXPECT_EQ(r->assets, (Strings{"a", "", "b"}));  // empty entries between commas stay
  EXPECT_EQ(r->dependencies, (Strings{"base", "fonts"}));
  EXPECT_EQ(r->size, 2048u);
  EXPECT_EQ(r->hash2, "h2");
  EXPECT_FALSE(r->postfix.has_value());
  EXPECT_EQ(r->hash, "9F3C");
}

TEST(AB, ParseFieldCountsAndPrefixRule) {
  EXPECT_FALSE(AB::Parse("a=b=1=x=y"));
  EXPECT_FALSE(AB::Parse("a=b=1=x=y=2"));
  EXPECT_FALSE(AB::Parse("a=b=1=x=y=2=h2"));
  auto eight = AB::Parse("a==1===2=h2=.png");
  ASSERT_TRUE(eight);
  EXPECT_FALSE(eight->hash.has_value());
  EXPECT_EQ(eight->postfix, ".png");
  EXPECT_TRUE(eight->assets.empty());
  auto extra = AB::Parse("a==1===2=h2==H=ignored=more");
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->hash, "H");
  EXPECT_FALSE(AB::Parse("a=Assets/Other/=1===2=h2==H")->prefix.has_value());
  EXPECT_FALSE(AB::Parse("a=assets/hotres/x/=1===2=h2==H")->prefix.has_value());
}

TEST(AB, BadNumbersMakeTheLineUnreadable) {
  for (const char* line : {"a==x===2=h2==H", "a==1===-3=h2==H", "a==4294967296===2=h2==H", "a=====2=h2==H",
                           "a==1===1 2=h2==H"}) {
    std::string error;
    EXPECT_FALSE(AB::Parse(line, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
  std::string error;
  auto lenient = AB::Parse("a== +007 ===-0=h2==H", error);
  ASSERT_TRUE(lenient) << error;
  EXPECT_EQ(lenient->priority, 7u);
  EXPECT_EQ(lenient->ToString(), "a==7===0=h2==H");
}

TEST(AB, WriteReproducesNineFieldLines) {
  for (const char* line : {"login=Assets/HotRes/Login/=0=a,b=dep=12=h2=.prefab=AB12", "x==3===0===", "y==1=,=,=1==="}) {
    EXPECT_EQ(AB::Parse(line)->ToString(), line);
  }
  EXPECT_EQ(AB::Parse("z=Other/=01=a==05=h==H\r")->ToString(), "z==1=a==5=h==H\r");
}

TEST(AB, CopyIsIndependentRecordWithEqualValues) {
  auto r = AB::Parse("a=Assets/HotRes/x/=1=p,q=d=2=h2=.e=H");
  auto c = r->Copy();
  EXPECT_NE(c.get(), r.get());
  EXPECT_EQ(c->ToString(), r->ToString());
}

TEST(AB, SimplifyCases) {
  struct Case {
    Strings assets;
    std::optional<std::string> prefix, postfix;
    Strings after;
  };
  const Case cases[] = {
      {{"Assets/HotRes/UI/a.prefab", "Assets/HotRes/UI/b.prefab"}, "Assets/HotRes/UI/", ".prefab", {"a", "b"}},
      {{"Assets/HotRes/UI/a.prefab", "Assets/HotRes/Map/b.prefab"}, {}, {},
       {"Assets/HotRes/UI/a.prefab", "Assets/HotRes/Map/b.prefab"}},
      {{"Assets/HotRes/UI/a.prefab", "Assets/HotRes/UI/b.png"}, "Assets/HotRes/UI/", {}, {"a.prefab", "b.png"}},
      {{"Assets/HotRes/UI/a.prefab", "Assets/HotRes/UI/b"}, "Assets/HotRes/UI/", {}, {"a.prefab", "b"}},
      {{"Assets/HotRes/UI/a.prefab", "nodir.prefab"}, {}, {}, {"Assets/HotRes/UI/a.prefab", "nodir.prefab"}},
      {{"Assets/HotRes/UI/"}, {}, {}, {"Assets/HotRes/UI/"}},  // an empty file name
      {{"Assets/HotRes/UI/.png"}, "Assets/HotRes/UI/", {}, {".png"}},
      {{"Assets/HotRes/UI/.png", "Assets/HotRes/UI/b.png"}, "Assets/HotRes/UI/", ".png", {"", "b"}},
      // A prefix outside Assets/HotRes/ would not survive being written and read back.
      {{"ui/a.prefab", "ui/b.prefab"}, {}, {}, {"ui/a.prefab", "ui/b.prefab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assets.front() + " " + c.assets.back());
    AB r;
    r.bundle = "b";
    r.assets = c.assets;
    r.Simplify();
    EXPECT_EQ(r.prefix, c.prefix);
    EXPECT_EQ(r.postfix, c.postfix);
    EXPECT_EQ(r.assets, c.after);
  }
}

TEST(AB, SimplifiedRecordSurvivesWriteAndReadWithTheSameAssets) {
  auto r = std::make_shared<AB>();
  r->bundle = "ui";
  r->assets = {"Assets/HotRes/UI/a.prefab", "Assets/HotRes/UI/b.prefab"};
  r->Simplify();
  auto back = AB::Parse(r->ToString());
  ASSERT_TRUE(back);
  EXPECT_EQ(AB::ABIndexer(back->assets[0], back).Asset(), "Assets/HotRes/UI/a.prefab");
}

TEST(AB, SimplifyTwiceLogsAndKeepsTheRecord) {
  engine::LogCapture log;
  auto r = AB::Parse("ui=Assets/HotRes/UI/=0=a=x=1=h=.prefab=H");
  r->Simplify();
  EXPECT_TRUE(log.Contains("The AB has already been simplified: ui"));
  EXPECT_EQ(r->assets, Strings{"a"});
  AB empty;
  empty.Simplify();
  EXPECT_FALSE(empty.prefix.has_value());
}

TEST(ABIndexer, NameShortNameAndAsset) {
  auto r = std::make_shared<AB>();
  r->prefix = "Assets/HotRes/UI/";
  r->postfix = ".prefab";
  AB::ABIndexer a("sub/Button", r);
  EXPECT_EQ(a.name, "Button.prefab");
  EXPECT_EQ(a.ShortName(), "Button");
  EXPECT_EQ(a.Asset(), "Assets/HotRes/UI/sub/Button.prefab");

  auto plain = std::make_shared<AB>();
  EXPECT_EQ(AB::ABIndexer("x/.png", plain).ShortName(), ".png");
  EXPECT_EQ(AB::ABIndexer("a.b.png", plain).ShortName(), "a.b");
  EXPECT_EQ(AB::ABIndexer("noext", plain).ShortName(), "noext");
  EXPECT_EQ(AB::ABIndexer("a/b/c.txt", plain).Asset(), "a/b/c.txt");
}
