#pragma once
// A script-bound component whose editor-set, typed fields (declared by `schema` lines "type name") are
// copied into the module's table. Field values live in three lists by category: `items` (engine objects
// and LuaTable fields), `ints` (int, float as its bit pattern, bool as 1/0) and `strings`, each field at
// the index of its name within its category. Subclasses overriding BindTable call this one first.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "script_host/LuaBehaviourBase.h"

class LuaBehaviour : public LuaBehaviourBase {
 public:
  // What a schema type word stands for.
  struct FieldType {
    enum class Kind : uint8_t { Int, Float, Bool, String, LuaTable, Object };
    std::string name;  // as resolved ("int", "Texture2D", "LuaTable")
    Kind kind = Kind::Int;
    // 0 items, 1 ints, 2 strings.
    int category() const;
    friend bool operator==(const FieldType& a, const FieldType& b) { return a.kind == b.kind && a.name == b.name; }
  };

  // One object-valued field: a scene object or component (weak), or an asset (kept alive).
  struct Item {
    engine::Ref<engine::Object> object;
    engine::AssetPtr asset;
    engine::Object* get() const { return asset != nullptr ? asset.get() : object.get(); }
  };

  // The declarations of one category. A bound category reads and writes its owner's value list; an unbound
  // one (a fresh parse being reconciled) only carries names and types.
  class Category {
   public:
    std::vector<std::string> names;
    std::vector<FieldType> types;
    LuaBehaviour* owner = nullptr;  // null while unbound
    int index = 0;                  // which list: 0 items, 1 ints, 2 strings

    int Find(std::string_view name) const;
    // By the field's type; nil for an unknown name. Reading past the end gives 0, 0.0, false or nil.
    engine::LuaValue GetValue(std::string_view name) const;
    // Writing past the end pads the list first. False for an unknown name.
    bool SetValue(std::string_view name, const engine::LuaValue& value);
    // Keeps the values of fields whose name and type stay, defaults the others, and takes the new
    // declaration order: `old` (bound) afterwards declares what `fresh` does.
    static void Refresh(Category& old, const Category& fresh);
  };

  // One declared field, as the module's table sees it.
  struct FakeField {
    std::string name;
    FieldType type;
    int category = 0;
    LuaBehaviour* owner = nullptr;
    engine::LuaValue GetValue() const;
    // As GetValue, except a LuaTable field: the table of the LuaBehaviour on the object it holds (made on
    // demand), nil when it holds none.
    engine::LuaValue GetLuaValue() const;
  };

  LuaBehaviour() = default;
  ~LuaBehaviour() override = default;

  // Editor fields (saved "schema", "items", "ints", "strings"). `schema` has one "type name" per line.
  std::vector<std::string> schema;
  std::vector<Item> items;
  std::vector<int32_t> ints;
  std::vector<std::string> strings;

  // The module's table, made on demand.
  engine::LuaTable LuaTable();
  // Switches to another script: the old module is released without "OnDestroy", the new one made and
  // sent "Awake". Nothing when the name is the current one.
  void SetScript(std::string_view name);

  // The fields in category order (items, ints, strings), names in declaration order.
  std::vector<FakeField> GetFakeFields();
  // Stores the value through the field's category, then pushes the field into the module's table.
  void SetValue(const FakeField& field, const engine::LuaValue& value);
  // Parses `schema` into the categories; with categories present, reconciles the value lists to the new
  // declarations. An unknown type word logs "Not support type: <word>" and stops the parse.
  void UpdateSchema();
  // Built on first need; none before.
  const std::optional<std::array<Category, 3>>& categories() const { return categories_; }

  // Every declared field into the table.
  void BindTable(const engine::LuaTable& table) override;
  // Fields "lua", "schema" (a list of lines, or one text of lines), "items" (references), "ints", "strings".
  void ReadSavedFields(const engine::SavedFields& fields) override;
  // After the saved fields are read: UpdateSchema.
  void OnAfterLoad() override;

  // The type a schema word names, or none when no built-in, engine or bound class has that name (a class
  // that is neither a value nor an engine object answers a type with `ignored` set). Hits are cached.
  struct Resolved {
    FieldType type;
    bool ignored = false;
  };
  static std::optional<Resolved> ResolveType(std::string_view word);

 private:
  void EnsureCategories();
  bool Parse(std::array<Category, 3>& into);

  std::optional<std::array<Category, 3>> categories_;
  static inline std::unordered_map<std::string, Resolved> typeCache;
};
