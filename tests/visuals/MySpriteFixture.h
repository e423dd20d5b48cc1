#pragma once
// Fixture for the world-sprite suites: a clean engine, a small image registry and a fresh sprite factory.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/UIAtlas.h"
#include "resources/ImageRes.h"
#include "support/EngineTest.h"
#include "visuals/SpriteManager.h"

namespace vtest {

class MySpriteFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SpriteManager::SetInstance(nullptr);
    ImageRes::SetLookup([this](std::string_view name) -> std::shared_ptr<ImageRes> {
      auto it = images.find(std::string(name));
      return it != images.end() ? it->second : nullptr;
    });
  }
  void TearDown() override {
    ImageRes::SetLookup(nullptr);
    SpriteManager::SetInstance(nullptr);
    EngineTest::TearDown();
  }

  // A whole image of its own texture.
  std::shared_ptr<ImageRes> AddImage(const std::string& name, int w, int h, bool transparent = false) {
    auto image = std::make_shared<ImageRes>(name, w, h, transparent, false);
    images[name] = image;
    return image;
  }
  // A trimmed sprite of the atlas texture `atlas` (256 x 256).
  std::shared_ptr<ImageRes> AddSprite(const std::string& name, const std::string& atlas, int w, int h, int padL,
                                      int padR, int padT, int padB) {
    engine::UISpriteData d;
    d.name = name;
    d.width = w;
    d.height = h;
    d.paddingLeft = padL;
    d.paddingRight = padR;
    d.paddingTop = padT;
    d.paddingBottom = padB;
    auto image = std::make_shared<ImageRes>(atlas, 256, 256, true, false, d);
    images[name] = image;
    return image;
  }

  std::map<std::string, std::shared_ptr<ImageRes>> images;
};

}  // namespace vtest
