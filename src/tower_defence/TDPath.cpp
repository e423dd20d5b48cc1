/*
 * Builds a monster path from layout JSON, keeping the points in file order and their coordinates
 * as raw thousandths.
 */
#include "tower_defence/TDPath.h"

#include "tower_defence/TDLayoutJson.h"

TDPath TDPath::FromJson(const nlohmann::json& j) {
  using TDLayoutJson::Read;
  TDPath path;
  TDLayoutJson::ReadArray(j, "_points", [&](const nlohmann::json& e) {
    TDPathPoint p;
    Read(e, "_posX", p._posX);
    Read(e, "_posZ", p._posZ);
    path._points.push_back(p);
  });
  Read(j, "_index", path._index);
  return path;
}
