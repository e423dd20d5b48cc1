#include "input_guide/GuideItem.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Guide {

namespace {

// The reader's own cast of a number beyond int is undefined (floats) or wraps (integers) onto another kind.
int IntValue(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_number()) return json.value(key, 0);
  const double v = it->get<double>();
  if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()))
    throw std::out_of_range(std::string("\"") + key + "\" does not fit an int");
  return it->get<int>();
}

}  // namespace

void from_json(const nlohmann::json& json, GuideJsonItem& item) {
  item.type = IntValue(json, "type");
  item.storyId = IntValue(json, "storyId");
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

void GuideItem::StopGuide() {
  StopSearch = true;
  // A stopped step's search must not time out the engine later.
  TimeOutCall = nullptr;
}

engine::Camera* GuideItem::FindRootCamera(engine::GameObject* object) {
  if (object == nullptr || !object->IsAlive()) return nullptr;
  engine::Transform* root = object->transform()->root();
  return root->gameObject()->GetComponentInChildren<engine::Camera>(false);
}

}  // namespace Guide
