#include "input_guide/GuideItem.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Guide {

void from_json(const nlohmann::json& json, GuideJsonItem& item) {
  item.type = json.value("type", 0);
  item.storyId = json.value("storyId", 0);
  item.path = json.value("path", std::string());
  item.tipStr = json.value("tipStr", std::string());
  item.from = json.value("from", std::string());
  item.to = json.value("to", std::string());
}

engine::Routine GuideItem::FindTarget(Vantor::Callback<> /*found*/) {
  auto self = shared_from_this();
  co_await engine::NextFrame{};
}

engine::Routine GuideItem::DoGuide() {
  auto self = shared_from_this();
  co_await engine::NextFrame{};
}

void GuideItem::Parse(const GuideJsonItem& /*record*/) {}

void GuideItem::StopGuide() { StopSearch = true; }

engine::Camera* GuideItem::FindRootCamera(engine::GameObject* object) {
  if (object == nullptr || !object->IsAlive()) return nullptr;
  engine::Transform* root = object->transform()->root();
  return root->gameObject()->GetComponentInChildren<engine::Camera>(false);
}

}  // namespace Guide
