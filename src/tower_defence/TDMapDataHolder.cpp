/*
 * Loads the layouts from the saved fields, clearing the list first so that a second read replaces
 * it.
 */
#include "tower_defence/TDMapDataHolder.h"

#include "engine/assets/SavedFields.h"
#include "tower_defence/TDLayoutJson.h"

void TDMapDataHolder::ReadSavedFields(const engine::SavedFields& fields) {
  _datas.clear();
  TDLayoutJson::ReadArray(fields.json(), "_datas",
                          [&](const nlohmann::json& e) { _datas.push_back(TDDecorateMap::FromJson(e)); });
}
