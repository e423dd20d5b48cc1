/*
 * Pairs a template with its name and classifies it by case-sensitive substring search, so the
 * classes do not exclude each other.
 */
#pragma once
// One decoration template of the registry, classified by its name.
#include <memory>
#include <string>

#include "engine/assets/ObjectTemplate.h"

class TDDecoInfo {
 public:
  TDDecoInfo(std::shared_ptr<engine::ObjectTemplate> prefab, std::string templateName)
      : prefab(std::move(prefab)), name(std::move(templateName)) {}

  std::shared_ptr<engine::ObjectTemplate> prefab;
  std::string name;

  // The word may stand anywhere in the name: "road_enter" counts as both an entrance and a road.
  bool IsEnter() const { return name.find("enter") != std::string::npos; }
  bool IsExit() const { return name.find("exit") != std::string::npos; }
  bool IsTowerPlace() const { return name.find("towerBase") != std::string::npos; }
  bool IsRoad() const { return name.find("road") != std::string::npos; }
};
