/*
 * Enters each tower-defence component type in the component registry under a fixed string. It is
 * one flat list in one function, with the animator first, which registers itself through its own
 * function. The strings equal the class names, but scenes and templates depend on the string
 * alone, so renaming a class must leave its string as it is.
 */
#include "tower_defence/TowerDefenceComponents.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "tower_defence/TDCacheManager.h"
#include "tower_defence/TDDeco.h"
#include "tower_defence/TDGridMesh.h"
#include "tower_defence/TDGroundMesh.h"
#include "tower_defence/TDMapArea.h"
#include "tower_defence/TDMapDataHolder.h"
#include "tower_defence/TDMonsterMoveAgent.h"
#include "tower_defence/TDPathLine.h"
#include "tower_defence/TDResManager.h"
#include "tower_defence/TDScreenEffect_TowerRange.h"
#include "tower_defence/TDTerrain.h"
#include "tower_defence/TDTerrainManager.h"

void RegisterTowerDefenceComponents() {
  using engine::ComponentRegistry;
  engine::Animator::Register();
  // Nothing but this line ties the string to the type, so a new component needs an entry of its
  // own.
  ComponentRegistry::Register<TDDynamicMesh>("TDDynamicMesh");
  ComponentRegistry::Register<TDGroundMesh>("TDGroundMesh");
  ComponentRegistry::Register<TDGridMesh>("TDGridMesh");
  ComponentRegistry::Register<TDTerrain>("TDTerrain");
  ComponentRegistry::Register<TDTerrainManager>("TDTerrainManager");
  ComponentRegistry::Register<TDResManager>("TDResManager");
  ComponentRegistry::Register<TDDeco>("TDDeco");
  ComponentRegistry::Register<TDMapArea>("TDMapArea");
  ComponentRegistry::Register<TDMapDataHolder>("TDMapDataHolder");
  ComponentRegistry::Register<TDPathLine>("TDPathLine");
  ComponentRegistry::Register<TDScreenEffect_TowerRange>("TDScreenEffect_TowerRange");
  ComponentRegistry::Register<TDMonsterMoveAgent>("TDMonsterMoveAgent");
  ComponentRegistry::Register<TDCacheManager>("TDCacheManager");
}
