/*
 * Keeps small tables of id and value pairs that are searched from the front. Calls by name convert
 * to an id first, so a value set by name can be read by id. Reading an absent entry gives a
 * default instead of failing.
 */
#pragma once
// Shader values given to one renderer on top of its materials, without copying them (named floats and
// colours, by name or by the id of Shader::PropertyToID).
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Shader.h"

namespace engine {

class MaterialPropertyBlock {
 public:
  void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
  void SetFloat(int id, float value) { Put(floats_, id, value); }
  // An absent float reads as 0, the same as a stored 0; HasFloat tells them apart.
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id) const { return Get(floats_, id, 0.0f); }
  bool HasFloat(std::string_view name) const { return Find(floats_, Shader::PropertyToID(name)) != nullptr; }

  void SetColor(std::string_view name, const Color& value) { SetColor(Shader::PropertyToID(name), value); }
  void SetColor(int id, const Color& value) { Put(colors_, id, value); }
  Color GetColor(std::string_view name) const { return Get(colors_, Shader::PropertyToID(name), Color()); }

  bool isEmpty() const { return floats_.empty() && colors_.empty(); }
  void Clear() {
    floats_.clear();
    colors_.clear();
  }

 private:
  template <class T>
  using Table = std::vector<std::pair<int, T>>;
  // The pointer leads into the table's storage, so a later Put or Clear can invalidate it; the
  // callers here use it at once.
  template <class T>
  static const T* Find(const Table<T>& table, int id) {
    for (const auto& [key, v] : table)
      if (key == id) return &v;
    return nullptr;
  }
  template <class T>
  static void Put(Table<T>& table, int id, const T& value) {
    // An existing id is overwritten in place, so an id occurs at most once and Find can stop at
    // the first match.
    for (auto& [key, v] : table) {
      if (key == id) {
        v = value;
        return;
      }
    }
    table.emplace_back(id, value);
  }
  template <class T>
  static T Get(const Table<T>& table, int id, T fallback) {
    const T* v = Find(table, id);
    return v != nullptr ? *v : fallback;
  }

  Table<float> floats_;
  Table<Color> colors_;
};

}  // namespace engine
