/*
 * Exercises panels and the widgets below them, then the progress bar, grid and root, in the small
 * scene that the shared fixture builds. Widgets made with Add hang under the fixture's root panel
 * unless a test passes another parent. Alpha, visibility, corners and sizes are read straight
 * after a setter, while the panel's drawn list, a queued grid layout and a root rescale are read
 * after Frames has run. The fixture's camera and root sit so that one unit is one pixel around the
 * origin, which is why expected corners and positions are plain pixel numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/Texture2D.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "UITestScene.h"

namespace {

using engine::GameObject;
using engine::UIPanel;
using engine::UISprite;
using engine::UIWidget;
using engine::Vector3;

class UIPanelDraw : public vtest::UITest {};

TEST_F(UIPanelDraw, RecordsVisibleWidgetsByDepthLateInTheFrame) {
  // Top is added before Bottom although its depth is higher, so a list kept in creation order
  // would fail the checks below.
  UISprite* top = Add<UISprite>("Top", 0, 0, 10, 10, 3);
  UISprite* bottom = Add<UISprite>("Bottom", 0, 0, 10, 10, 1);
  UISprite* hidden = Add<UISprite>("Hidden", 0, 0, 10, 10, 2);
  // Zero alpha keeps the object active but takes the widget out of the drawn list, which leaves
  // two of the three.
  hidden->SetAlpha(0);
  Frames(1);
  ASSERT_EQ(panel->drawn().size(), 2u);
  EXPECT_EQ(panel->drawn()[0].widget.get(), bottom);
  EXPECT_EQ(panel->drawn()[1].widget.get(), top);
  // Corner 2 is the top right one: half of the 10 by 10 size away from the centre at the origin,
  // so (5, 5, 0).
  EXPECT_EQ(panel->drawn()[1].corners[2], Vector3(5, 5, 0));

  // The list is filled during a frame, so the change is looked for only after another one has run.
  top->gameObject()->SetActive(false);
  Frames(1);
  ASSERT_EQ(panel->drawn().size(), 1u);
  EXPECT_EQ(panel->drawn()[0].widget.get(), bottom);
}

TEST_F(UIPanelDraw, AlphaMultipliesThroughNestedPanels) {
  panel->SetAlpha(0.5f);
  GameObject* inner = GameObject::Create("Inner");
  inner->transform()->SetParent(root->transform(), false);
  auto* innerPanel = inner->AddComponent<UIPanel>();
  innerPanel->SetAlpha(0.5f);
  // Parented to the inner object, so the nearest enabled panel above the sprite is innerPanel and
  // not the root panel.
  UISprite* sprite = Add<UISprite>("Sprite", 0, 0, 10, 10, 0, inner);
  sprite->SetAlpha(0.5f);
  EXPECT_EQ(sprite->panel(), innerPanel);
  // Outer panel, inner panel and the sprite itself each contribute a half: 0.5 * 0.5 * 0.5 =
  // 0.125.
  EXPECT_FLOAT_EQ(sprite->finalAlpha(), 0.125f);

  // Without its own panel the widget falls back to the outer one; without any it is not drawn.
  innerPanel->SetEnabled(false);
  // No frame runs in between, so the lookup must notice the disabled panel by itself. The inner
  // alpha drops out of the product as well, which leaves 0.5 * 0.5 = 0.25.
  EXPECT_EQ(sprite->panel(), panel);
  EXPECT_FLOAT_EQ(sprite->finalAlpha(), 0.25f);
  panel->SetEnabled(false);
  EXPECT_EQ(sprite->panel(), nullptr);
  EXPECT_FALSE(sprite->isVisible());
  // A panel enabled later takes in the widgets below it.
  innerPanel->SetEnabled(true);
  // The outer panel is still disabled here, so the sprite is visible through the inner panel
  // alone.
  EXPECT_EQ(sprite->panel(), innerPanel);
  EXPECT_TRUE(sprite->isVisible());
}

TEST_F(UIPanelDraw, ClippingHidesWidgetsWhollyOutsideTheOffsetRectangle) {
  panel->SetClipping(engine::UIClipping::SoftClip);
  // The region is centre and size, so it spans -50 to 50 on x. Edge covers 50 to 60 and meets it
  // at x = 50; Outside covers 75 to 85 and lies clear of it.
  panel->SetBaseClipRegion({0, 0, 100, 100});
  UISprite* inside = Add<UISprite>("Inside", 0, 0, 10, 10);
  UISprite* edge = Add<UISprite>("Edge", 55, 0, 10, 10);  // overlaps the right edge
  UISprite* outside = Add<UISprite>("Outside", 80, 0, 10, 10);
  EXPECT_TRUE(inside->isVisible());
  EXPECT_TRUE(edge->isVisible());
  EXPECT_FALSE(outside->isVisible());
  // The offset moves the region to -10 to 90, which now holds 75 to 85.
  panel->SetClipOffset({40, 0});
  EXPECT_TRUE(outside->isVisible());
  // In this mode the region hides nothing: the offset moves it to -550 to -450, far from the
  // sprite, and the sprite stays visible.
  panel->SetClipping(engine::UIClipping::ConstrainButDontClip);
  panel->SetClipOffset({-500, 0});
  EXPECT_TRUE(outside->isVisible());
}

TEST_F(UIPanelDraw, CornersFollowThePivot) {
  struct Case {
    engine::UIPivot pivot;
    Vector3 bottomLeft;
  };
  // For a 20 by 10 sprite the pivot is the local origin. TopLeft therefore puts the bottom left
  // corner 10 below it at (0, -10), and BottomRight puts it 20 to the left at (-20, 0).
  const Case cases[] = {
      {engine::UIPivot::Center, {-10, -5, 0}}, {engine::UIPivot::TopLeft, {0, -10, 0}},
      {engine::UIPivot::BottomRight, {-20, 0, 0}}, {engine::UIPivot::Top, {-10, -10, 0}},
  };
  UISprite* sprite = Add<UISprite>("Sprite", 0, 0, 20, 10);
  for (const Case& c : cases) {
    sprite->SetPivot(c.pivot);
    EXPECT_EQ(sprite->localCorners()[0], c.bottomLeft) << static_cast<int>(c.pivot);
    // Corner 2 lies opposite corner 0, one full width and height away whatever the pivot.
    EXPECT_EQ(sprite->localCorners()[2], c.bottomLeft + Vector3(20, 10, 0)) << static_cast<int>(c.pivot);
  }
}

TEST_F(UIPanelDraw, SpritePixelPerfectIncludesPaddingsAndLeavesBorderedSlicesAlone) {
  auto atlas = std::make_shared<engine::UIAtlas>();
  atlas->sprites.push_back({.name = "icon", .width = 30, .height = 20, .paddingLeft = 1, .paddingRight = 2,
                            .paddingTop = 3, .paddingBottom = 4});
  atlas->sprites.push_back({.name = "frame", .width = 40, .height = 40, .borderLeft = 8, .borderRight = 8});
  auto* sprite = Add<UISprite>("Sprite", 0, 0, 100, 100);
  sprite->MakePixelPerfect();  // no atlas: nothing to measure
  EXPECT_EQ(sprite->width(), 100);
  EXPECT_EQ(sprite->quadCount(), 0);

  sprite->SetAtlas(atlas);
  sprite->SetSpriteName("icon");
  sprite->MakePixelPerfect();
  // Paddings count towards the size: 30 + 1 + 2 = 33 wide and 20 + 3 + 4 = 27 high.
  EXPECT_EQ(sprite->width(), 33);
  EXPECT_EQ(sprite->height(), 27);
  sprite->SetSpriteName("frame");
  sprite->SetType(UISprite::Type::Sliced);
  sprite->MakePixelPerfect();
  // A sliced sprite with borders is meant to stretch, so the call leaves the 33 from the icon
  // instead of taking the frame's 40.
  EXPECT_EQ(sprite->width(), 33);
  EXPECT_EQ(sprite->quadCount(), 9);
  // The same sprite drawn as Simple ignores its borders, so it snaps to 40 and needs one quad
  // instead of nine.
  sprite->SetType(UISprite::Type::Simple);
  sprite->MakePixelPerfect();
  EXPECT_EQ(sprite->width(), 40);
  EXPECT_EQ(sprite->quadCount(), 1);
  sprite->SetSpriteName("missing");
  EXPECT_FALSE(sprite->isValid());
}

TEST_F(UIPanelDraw, TexturePixelPerfectUsesTheDrawnPart) {
  auto* texture = Add<engine::UITexture>("Texture", 0, 0, 1, 1);
  texture->SetMainTexture(std::make_shared<engine::Texture2D>(64, 32));
  // Half of the 64 pixel width is shown and all of the 32 pixel height, so both sides come out as
  // 32.
  texture->SetUvRect({0, 0, 0.5f, 1});
  texture->MakePixelPerfect();
  EXPECT_EQ(texture->width(), 32);
  EXPECT_EQ(texture->height(), 32);
}

TEST_F(UIPanelDraw, ProgressBarSizesItsForegroundAndReportsChanges) {
  UISprite* fill = Add<UISprite>("Fill", 0, 0, 200, 20);
  GameObject* barObject = GameObject::Create("Bar");
  auto* bar = barObject->AddComponent<engine::UIProgressBar>();
  int changes = 0;
  bar->onChange.emplace_back([&changes] { ++changes; });
  bar->SetForegroundWidget(fill);
  bar->SetValue(0.25f);
  EXPECT_EQ(fill->width(), 50);
  bar->SetValue(2.0f);
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  // The fill was only 50 wide before this, so the bar has to work from the full width of 200 and
  // not from the current one. The value 2.0 is clamped to 1.
  EXPECT_EQ(fill->width(), 200);
  bar->SetValue(1.0f);  // no change, no report
  // The two reports are for 0.25 and 1.0; attaching the foreground widget adds none.
  EXPECT_EQ(changes, 2);
  bar->SetFillDirection(engine::UIProgressBar::FillDirection::Vertical);
  bar->SetValue(0.5f);
  // Turning the bar vertical gives the width back in full and scales the height instead: 20 * 0.5
  // = 10.
  EXPECT_EQ(fill->width(), 200);
  EXPECT_EQ(fill->height(), 10);
}

TEST_F(UIPanelDraw, GridPlacesActiveChildrenInCells) {
  GameObject* gridObject = GameObject::Create("Grid");
  auto* grid = gridObject->AddComponent<engine::UIGrid>();
  grid->cellWidth = 10;
  grid->cellHeight = 20;
  grid->maxPerLine = 2;
  GameObject* items[4];
  for (int i = 0; i < 4; ++i) {
    // Names run from Item3 down to Item0, so alphabetical order is the reverse of creation order
    // and the two sortings can be told apart.
    items[i] = GameObject::Create("Item" + std::to_string(3 - i));
    items[i]->transform()->SetParent(gridObject->transform(), false);
  }
  // An inactive child takes no cell, so items[2] moves up into the second one.
  items[1]->SetActive(false);
  grid->Reposition();
  EXPECT_EQ(grid->GetChildList().size(), 3u);
  EXPECT_EQ(items[0]->transform()->localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(items[2]->transform()->localPosition(), Vector3(10, 0, 0));
  // With two cells per line the third active child starts a new row, and rows go down: y is -20.
  EXPECT_EQ(items[3]->transform()->localPosition(), Vector3(0, -20, 0));

  grid->sorting = engine::UIGrid::Sorting::Alphabetic;
  grid->arrangement = engine::UIGrid::Arrangement::Vertical;
  // The flag asks for a layout in the next frame, which clears it again.
  grid->repositionNow = true;
  Frames(1);
  EXPECT_FALSE(grid->repositionNow);
  EXPECT_EQ(grid->GetChildList().front(), items[3]->transform());  // "Item0"
  EXPECT_EQ(items[3]->transform()->localPosition(), Vector3(0, 0, 0));
  // In a vertical arrangement maxPerLine counts cells down a column: Item0 and Item1 fill the
  // first one, and Item3 starts the next at x = 10.
  EXPECT_EQ(items[2]->transform()->localPosition(), Vector3(0, -20, 0));
  EXPECT_EQ(items[0]->transform()->localPosition(), Vector3(10, 0, 0));
}

TEST_F(UIPanelDraw, RootScalesToItsActiveHeight) {
  auto* uiRoot = root->AddComponent<engine::UIRoot>();
  EXPECT_EQ(root->transform()->localScale(), Vector3(2.0f / 720, 2.0f / 720, 2.0f / 720));
  uiRoot->scalingStyle = engine::UIRoot::Scaling::PixelPerfect;
  // A height of 2000 is over the root's upper limit, so the active height stops at 1536 and one
  // screen pixel is worth 1536 / 2000 = 0.768 units.
  engine::Screen::SetResolution(1000, 2000);
  Frames(1);
  EXPECT_EQ(uiRoot->activeHeight(), 1536);  // the screen's height, within the limits
  EXPECT_FLOAT_EQ(engine::UIRoot::GetPixelSizeAdjustment(root), 1536.0f / 2000.0f);
  // The resolution is set through a static call and outlives the test, so the fixture's size is
  // put back.
  engine::Screen::SetResolution(1280, 720);
}

}  // namespace
