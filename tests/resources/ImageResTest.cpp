/*
 * Checks the numbers an ImageRes derives from its texture size and an optional sprite rectangle:
 * texture coordinates, original size, offsets and mirrored quads. Sprite values count pixels from
 * the top left, while V counts from the bottom, so the vertical position is flipped. Two things
 * are shared between objects: the texture ids handed out by resource name and the lookup behind
 * Get.
 */
#include <gtest/gtest.h>

#include <map>

#include "resources/ImageRes.h"

using engine::UISpriteData;
using engine::Vector2;

namespace {

UISpriteData Sprite(std::string name, int x, int y, int w, int h, int left = 0, int right = 0, int top = 0,
                    int bottom = 0) {
  UISpriteData s;
  s.name = std::move(name);
  s.x = x;
  s.y = y;
  s.width = w;
  s.height = h;
  s.paddingLeft = left;
  s.paddingRight = right;
  s.paddingTop = top;
  s.paddingBottom = bottom;
  return s;
}

// For smile, V = 1 - (0 + 16) / 64 = 0.75, and the sizes are 32 / 128 and 16 / 64. The corner
// sprite touches the right and bottom edges, giving U = 96 / 128 = 0.75 and V = 1 - (48 + 16) / 64
// = 0.
TEST(ImageResTest, SpriteRectangleBecomesUvFromTheBottomLeft) {
  ImageRes top("atlas.png", 128, 64, true, false, Sprite("smile", 0, 0, 32, 16));
  EXPECT_FLOAT_EQ(top.U, 0.0f);
  EXPECT_FLOAT_EQ(top.V, 0.75f);
  EXPECT_FLOAT_EQ(top.UWidth, 0.25f);
  EXPECT_FLOAT_EQ(top.VHeight, 0.25f);
  EXPECT_FLOAT_EQ(top.URight(), 0.25f);
  EXPECT_FLOAT_EQ(top.VBottom(), 1.0f);
  EXPECT_EQ(top.atlasResName, "smile");
  EXPECT_EQ(top.resName, "atlas.png");

  ImageRes bottomRight("atlas.png", 128, 64, true, false, Sprite("corner", 96, 48, 32, 16));
  EXPECT_FLOAT_EQ(bottomRight.U, 0.75f);
  EXPECT_FLOAT_EQ(bottomRight.V, 0.0f);

  // Without a texture size the pixel values stand as they are.
  ImageRes sizeless("empty.png", 0, 64, false, false, Sprite("s", 3, 4, 5, 6));
  EXPECT_FLOAT_EQ(sizeless.U, 3.0f);
  EXPECT_FLOAT_EQ(sizeless.V, 4.0f);
  EXPECT_FLOAT_EQ(sizeless.UWidth, 5.0f);
  EXPECT_FLOAT_EQ(sizeless.VHeight, 6.0f);
}

TEST(ImageResTest, SizesPaddingsAndOffsets) {
  ImageRes whole("bg.png", 300, 200, false, true);
  EXPECT_FALSE(whole.atlasResName.has_value());
  EXPECT_FLOAT_EQ(whole.U, 0.0f);
  EXPECT_FLOAT_EQ(whole.V, 0.0f);
  EXPECT_FLOAT_EQ(whole.UWidth, 1.0f);
  EXPECT_FLOAT_EQ(whole.VHeight, 1.0f);
  EXPECT_EQ(whole.width(), 300);
  EXPECT_EQ(whole.height(), 200);
  EXPECT_EQ(whole.OriginWidth(), 300);
  EXPECT_EQ(whole.OriginHeight(), 200);
  EXPECT_EQ(whole.PaddingLeft() + whole.PaddingRight() + whole.PaddingTop() + whole.PaddingBottom(), 0);
  EXPECT_FLOAT_EQ(whole.OffsetX(), 0.0f);
  EXPECT_FLOAT_EQ(whole.OffsetY(), 0.0f);
  EXPECT_TRUE(whole.isResInside);

  // The original size adds the trimmed borders back: 30 + 1 + 4 = 35 and 40 + 2 + 7 = 49. The
  // offsets are half the difference of opposite borders: (1 - 4) / 2 = -1.5 and (7 - 2) / 2 = 2.5.
  ImageRes trimmed("atlas.png", 256, 256, true, false, Sprite("hero", 10, 20, 30, 40, 1, 4, 2, 7));
  EXPECT_EQ(trimmed.width(), 30);
  EXPECT_EQ(trimmed.height(), 40);
  EXPECT_EQ(trimmed.OriginWidth(), 35);
  EXPECT_EQ(trimmed.OriginHeight(), 49);
  EXPECT_EQ(trimmed.PaddingLeft(), 1);
  EXPECT_EQ(trimmed.PaddingRight(), 4);
  EXPECT_EQ(trimmed.PaddingTop(), 2);
  EXPECT_EQ(trimmed.PaddingBottom(), 7);
  EXPECT_FLOAT_EQ(trimmed.OffsetX(), -1.5f);
  EXPECT_FLOAT_EQ(trimmed.OffsetY(), 2.5f);
}

TEST(ImageResTest, UvQuadsAreMirroredAndCached) {
  ImageRes res("atlas.png", 100, 100, false, false, Sprite("s", 10, 20, 30, 40));
  // Left is 10 / 100, right (10 + 30) / 100, bottom 1 - (20 + 40) / 100 and top 1 - 20 / 100.
  // Corners run bottom left, bottom right, top left, top right; flipX swaps l with r and flipY
  // swaps b with t.
  const float l = 0.1f, r = 0.4f, b = 0.4f, t = 0.8f;
  struct Case {
    bool flipX, flipY;
    Vector2 corners[4];
  };
  const Case cases[] = {
      {false, false, {{l, b}, {r, b}, {l, t}, {r, t}}},
      {true, false, {{r, b}, {l, b}, {r, t}, {l, t}}},
      {false, true, {{l, t}, {r, t}, {l, b}, {r, b}}},
      {true, true, {{r, t}, {l, t}, {r, b}, {l, b}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
    const ImageRes::Quad& quad = res.GetUV(c.flipX, c.flipY);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(quad[i].x, c.corners[i].x, 1e-6f) << i;
      EXPECT_NEAR(quad[i].y, c.corners[i].y, 1e-6f) << i;
    }
    EXPECT_EQ(&res.GetUV(c.flipX, c.flipY), &quad);  // the same shared array every time
  }
}

// Ids are compared with each other and not with fixed numbers, since other tests in the same
// process use up ids too. TexIdSecond.png must be a name not seen before, or its id would not be
// one above the first.
TEST(ImageResTest, TextureIdsFollowResourceNamesIgnoringCase) {
  ImageRes first("TexIdFirst.png", 8, 8, false, false);
  ImageRes sameOtherCase("texidfirst.PNG", 8, 8, false, false);
  ImageRes sprite("TexIdFirst.png", 8, 8, false, false, Sprite("a", 0, 0, 1, 1));
  ImageRes second("TexIdSecond.png", 8, 8, false, false);
  ImageRes secondSprite("TexIdSecond.png", 8, 8, false, false, Sprite("b", 0, 0, 1, 1));
  EXPECT_EQ(sameOtherCase.textureId, first.textureId);
  EXPECT_EQ(sprite.textureId, first.textureId);
  EXPECT_EQ(second.textureId, first.textureId + 1);
  EXPECT_EQ(secondSprite.textureId, second.textureId);
}

TEST(ImageResTest, PrefabNameCutsAtTheFirstDot) {
  EXPECT_EQ(ImageRes("EmojiAtlas.png", 1, 1, false, false).PrefabName(), "EmojiAtlas.prefab");
  EXPECT_EQ(ImageRes("ui.v2.png", 1, 1, false, false).PrefabName(), "ui.prefab");
  EXPECT_FALSE(ImageRes("nodot", 1, 1, false, false).PrefabName().has_value());
}

TEST(ImageResTest, GetLooksNamesUpThroughTheRegistry) {
  EXPECT_EQ(ImageRes::Get({"a.png", "b.png"}), (std::vector<std::shared_ptr<ImageRes>>{nullptr, nullptr}));

  std::map<std::string, std::shared_ptr<ImageRes>, std::less<>> registry;
  registry["a.png"] = std::make_shared<ImageRes>("a.png", 1, 1, false, false);
  registry["c.png"] = std::make_shared<ImageRes>("c.png", 1, 1, false, false);
  ImageRes::SetLookup([&](std::string_view name) -> std::shared_ptr<ImageRes> {
    auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
  });
  std::vector<std::shared_ptr<ImageRes>> found = ImageRes::Get({"a.png", "missing.png", "c.png", "A.png"});
  // Cleared before the assertion that may leave the test early, since the lookup refers to the
  // local registry.
  ImageRes::SetLookup(nullptr);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0], registry["a.png"]);
  EXPECT_EQ(found[1], nullptr);
  EXPECT_EQ(found[2], registry["c.png"]);
  EXPECT_EQ(found[3], nullptr);  // image names are exact
}

}  // namespace
