/*
 * Reads the name here and leaves the other fields to the inherited ReadFields.
 */
#include "tower_defence/TDDecorateMapData.h"

#include "tower_defence/TDLayoutJson.h"

TDDecorateMapData TDDecorateMapData::FromJson(const nlohmann::json& j) {
  TDDecorateMapData m;
  TDLayoutJson::Read(j, "_name", m._name);
  m.ReadFields(j);
  return m;
}
