/*
 * Fills a placement record from JSON over its defaults: without "_scaleX" the field stays 1000,
 * which ScaleX returns as 1.
 */
#include "tower_defence/TDDecorate.h"

#include "tower_defence/TDLayoutJson.h"

TDDecorate TDDecorate::FromJson(const nlohmann::json& j) {
  using TDLayoutJson::Read;
  TDDecorate d;
  Read(j, "_posX", d._posX);
  Read(j, "_posZ", d._posZ);
  Read(j, "_posY", d._posY);
  Read(j, "_angleX", d._angleX);
  Read(j, "_angleY", d._angleY);
  Read(j, "_angleZ", d._angleZ);
  Read(j, "_scaleX", d._scaleX);
  Read(j, "_scaleY", d._scaleY);
  Read(j, "_scaleZ", d._scaleZ);
  Read(j, "_decoName", d._decoName);
  return d;
}
