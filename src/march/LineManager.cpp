/*
 * Hands out one shared batch per material name, created on first request.
 */
#include "march/LineManager.h"

LineManager& LineManager::Instance() {
  static LineManager instance;
  return instance;
}

RectsGroup* LineManager::GetRectsGroup(std::string_view materialName) {
  // A new name gets an empty reference here, so first use and a destroyed batch take the same path
  // below.
  engine::Ref<RectsGroup>& slot = groups_[std::string(materialName)];
  if (RectsGroup* live = slot.get()) return live;
  RectsGroup* group = RectsGroup::Create(materialName, true, true, true);
  slot = group;
  return group;
}
