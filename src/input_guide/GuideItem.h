#pragma once
// One step of a guide, and the JSON record it is read from. The base step finds nothing and does nothing;
// the kinds override the search (FindTarget), the step itself (DoGuide) and what they read (Parse).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "foundation/Callback.h"

namespace engine {
class Camera;
}

namespace Guide {

// One record of a guide text; a missing key leaves its field at 0 or empty.
struct GuideJsonItem {
  int type = 0;
  int storyId = 0;
  std::string path;
  std::string tipStr;
  std::string from;
  std::string to;
};
void from_json(const nlohmann::json& json, GuideJsonItem& item);

class GuideItem : public std::enable_shared_from_this<GuideItem> {
 public:
  GuideItem() = default;
  virtual ~GuideItem() = default;

  bool StopSearch = false;
  int Type = 0;
  std::string TargetPath;
  engine::Ref<engine::GameObject> TargetObject;
  std::string TipString;
  // For a step that is not a key step: the next key step after it in its guide.
  std::shared_ptr<GuideItem> NextKeyItem;
  // Real time of the search's first lookup.
  float searchStartTime = 0;
  // Run once when the search times out.
  Vantor::Callback<> TimeOutCall;

  virtual bool IsKeyNode() const { return true; }
  // Looks for the step's objects; calls `found` (when set) once the search ends.
  virtual engine::Routine FindTarget(Vantor::Callback<> found);
  virtual engine::Routine DoGuide();
  virtual void Parse(const GuideJsonItem& record);
  // Ends the step's searches and cancels its time-out.
  virtual void StopGuide();

  // The first camera under the object's root (objects active in the hierarchy only), or null.
  static engine::Camera* FindRootCamera(engine::GameObject* object);
};

}  // namespace Guide
