/*
 * Turns a layout record into a placed object: the registry entry gives it its name and model, and
 * the record gives the transform, already converted from thousandths.
 */
#include "tower_defence/TDDeco.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tower_defence/TDDecorate.h"
#include "tower_defence/TDTerrainManager.h"
#include "tower_defence/TDTerrainUtils.h"

void TDDeco::SetData(std::shared_ptr<TDDecoInfo> entry, const TDDecorate& decoration) {
  SetInfo(std::move(entry));
  engine::Transform* t = transform();
  t->SetLocalPosition(engine::Vector3(decoration.PosX(), decoration.PosY(), decoration.PosZ()));
  t->SetLocalScale(engine::Vector3(decoration.ScaleX(), decoration.ScaleY(), decoration.ScaleZ()));
  t->SetLocalEulerAngles(engine::Vector3(decoration.AngleX(), decoration.AngleY(), decoration.AngleZ()));
}

void TDDeco::SetInfo(std::shared_ptr<TDDecoInfo> entry) {
  info = std::move(entry);
  // A null entry is still stored but leaves the name and children alone; SetData goes on to place
  // the object all the same.
  if (info == nullptr) return;
  gameObject()->SetName(info->name);
  engine::GameObject* instance = engine::Instantiate(info->prefab);
  if (instance == nullptr) return;
  instance->SetActive(true);
  TDTerrainUtils::AddToParent(instance->transform(), transform(), true);
}
