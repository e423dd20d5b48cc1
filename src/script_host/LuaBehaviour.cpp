/*
 * Gives a script module typed fields that are declared as text lines and saved with the component.
 * `UpdateSchema` parses the lines into three categories, whose n-th field uses the n-th slot of
 * `items`, `ints` or `strings`; every change here must preserve this pairing by position.
 * `ReadSavedFields` replaces schema and lists, and `OnAfterLoad` brings the categories in line
 * with them. `BindTable` copies the field values into the script's table, and `SetValue` writes to
 * both list and table. A later parse moves the values to their new slots through `Refresh`.
 */
#include "script_host/LuaBehaviour.h"

#include <bit>
#include <cmath>
#include <limits>

#include "engine/assets/AssetTypes.h"
#include "engine/assets/SavedFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/lua/LuaRegistry.h"
#include "engine/lua/LuaState.h"
#include "foundation/Logger.h"
#include "script_host/LuaManager.h"

namespace {

using Kind = LuaBehaviour::FieldType::Kind;

// Converting a double outside the target range is undefined in C++, so the value is clamped first:
// 3e9 gives 2147483647, NaN gives 0. Fractions are cut towards zero, -2.9 to -2.
int32_t ToInt32(double d) {
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (d >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(d);
}

std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  const size_t first = s.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// Split at every single blank, empty pieces included, as a plain split does.
std::vector<std::string_view> SplitBlanks(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t blank = s.find(' ', start);
    parts.push_back(s.substr(start, blank == std::string_view::npos ? s.npos : blank - start));
    if (blank == std::string_view::npos) return parts;
    start = blank + 1;
  }
}

// For an asset the item shares ownership through a shared pointer; another engine object goes into
// `object`. At most one of the two is filled, and a value without an object gives an empty item.
LuaBehaviour::Item ItemOf(const engine::LuaValue& value) {
  LuaBehaviour::Item item;
  engine::Object* object = value.AsObject();
  if (object == nullptr) return item;
  if (auto* asset = dynamic_cast<engine::Asset*>(object)) {
    item.asset = asset->shared_from_this();
  } else {
    item.object = object;
  }
  return item;
}

engine::GameObject* GameObjectOf(engine::Object* object) {
  if (auto* go = dynamic_cast<engine::GameObject*>(object)) return go;
  if (auto* c = dynamic_cast<engine::Component*>(object)) return c->gameObject();
  return nullptr;
}

template <class T>
void PadTo(std::vector<T>& list, size_t size) {
  if (list.size() < size) list.resize(size);
}

// The value list a bound category describes, generically.
template <class F>
decltype(auto) WithList(LuaBehaviour& owner, int index, F&& f) {
  // These numbers match `FieldType::category` and the order of the `categories_` array; the three
  // must change together.
  switch (index) {
    case 0: return f(owner.items);
    case 1: return f(owner.ints);
    default: return f(owner.strings);
  }
}

}  // namespace

// Floats and bools share the integer list with ints, so the slots of the three kinds are numbered
// together.
int LuaBehaviour::FieldType::category() const {
  switch (kind) {
    case Kind::Int:
    case Kind::Float:
    case Kind::Bool: return 1;
    case Kind::String: return 2;
    case Kind::LuaTable:
    case Kind::Object: return 0;
  }
  return 0;
}

// ---- Category

int LuaBehaviour::Category::Find(std::string_view name) const {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// A slot beyond the end of its list reads as 0, 0.0 or false, and as no value for text and
// objects; reading does not enlarge the list.
engine::LuaValue LuaBehaviour::Category::GetValue(std::string_view name) const {
  const int i = Find(name);
  if (i < 0 || owner == nullptr) return {};
  const size_t at = static_cast<size_t>(i);
  switch (types[at].kind) {
    case Kind::Int: return at < owner->ints.size() ? engine::LuaValue(owner->ints[at]) : engine::LuaValue(0);
    case Kind::Float:
      return engine::LuaValue(at < owner->ints.size() ? std::bit_cast<float>(owner->ints[at]) : 0.0f);
    case Kind::Bool: return engine::LuaValue(at < owner->ints.size() && owner->ints[at] != 0);
    case Kind::String: return at < owner->strings.size() ? engine::LuaValue(owner->strings[at]) : engine::LuaValue();
    case Kind::LuaTable:
    case Kind::Object: {
      engine::Object* object = at < owner->items.size() ? owner->items[at].get() : nullptr;
      return object != nullptr ? engine::LuaValue(object) : engine::LuaValue();
    }
  }
  return {};
}

bool LuaBehaviour::Category::SetValue(std::string_view name, const engine::LuaValue& value) {
  const int i = Find(name);
  if (i < 0 || owner == nullptr) return false;
  const size_t at = static_cast<size_t>(i);
  switch (types[at].kind) {
    case Kind::Int:
      PadTo(owner->ints, at + 1);
      owner->ints[at] = ToInt32(value.AsNumber());
      break;
    case Kind::Float:
      PadTo(owner->ints, at + 1);
      // The float's bits are stored, not its value: 1.0 is kept as 1065353216, and `GetValue`
      // turns the same bits back into 1.0.
      owner->ints[at] = std::bit_cast<int32_t>(static_cast<float>(value.AsNumber()));
      break;
    case Kind::Bool:
      PadTo(owner->ints, at + 1);
      // A number is true unless it is 0, whereas Lua's own truth test takes 0 as true.
      owner->ints[at] = (value.type() == engine::LuaValue::Type::Number ? value.AsNumber() != 0 : value.AsBool()) ? 1 : 0;
      break;
    case Kind::String:
      PadTo(owner->strings, at + 1);
      owner->strings[at] = value.AsString();
      break;
    case Kind::LuaTable:
    case Kind::Object:
      PadTo(owner->items, at + 1);
      owner->items[at] = ItemOf(value);
      break;
  }
  return true;
}

void LuaBehaviour::Category::Refresh(Category& old, const Category& fresh) {
  if (old.owner == nullptr) return;
  // The surviving value of each new field (same name and type), else the default, in the new order. This
  // is the result of removing the changed fields, appending the new order and trimming from the front,
  // also when the list was shorter or longer than the declarations.
  WithList(*old.owner, old.index, [&](auto& values) {
    using Value = typename std::decay_t<decltype(values)>::value_type;
    std::decay_t<decltype(values)> next;
    next.reserve(fresh.names.size());
    // Old int fields a = 5 and b = 7 against the new order b, c give 7, 0. A field whose type
    // changed starts from its default, since float bits read as an int would be a meaningless
    // number.
    for (size_t k = 0; k < fresh.names.size(); ++k) {
      const int i = old.Find(fresh.names[k]);
      const bool keeps = i >= 0 && old.types[static_cast<size_t>(i)] == fresh.types[k] &&
                         static_cast<size_t>(i) < values.size();
      next.push_back(keeps ? values[static_cast<size_t>(i)] : Value{});
    }
    values = std::move(next);
  });
  // The old names and types may go only now: the loop above finds each value's old slot through
  // them.
  old.names = fresh.names;
  old.types = fresh.types;
}

// ---- FakeField

engine::LuaValue LuaBehaviour::FakeField::GetValue() const {
  if (owner == nullptr || !owner->categories_) return {};
  return (*owner->categories_)[static_cast<size_t>(category)].GetValue(name);
}

// A `LuaTable` field stores the engine object that carries the other script, while scripts see
// that script's table. The object may be a scene object or one of its components; without a
// `LuaBehaviour` there is no value.
engine::LuaValue LuaBehaviour::FakeField::GetLuaValue() const {
  engine::LuaValue value = GetValue();
  if (type.kind != Kind::LuaTable) return value;
  engine::GameObject* go = GameObjectOf(value.AsObject());
  LuaBehaviour* behaviour = go != nullptr ? go->GetComponent<LuaBehaviour>() : nullptr;
  if (behaviour == nullptr) return {};
  engine::LuaTable table = behaviour->LuaTable();
  return table.valid() ? engine::LuaValue(table) : engine::LuaValue();
}

// ---- LuaBehaviour

engine::LuaTable LuaBehaviour::LuaTable() { return EnsureTable(); }

void LuaBehaviour::SetScript(std::string_view name) {
  if (name == lua) return;
  // The previous script's table is released before the name changes, and `EnsureTable` runs under
  // the new name. `Awake` is skipped when no table results.
  if (luaTable) ReleaseTable();
  lua = std::string(name);
  EnsureTable();
  if (luaTable) luaTable->Invoke("Awake");
}

std::optional<LuaBehaviour::Resolved> LuaBehaviour::ResolveType(std::string_view word) {
  static const std::pair<std::string_view, Kind> kBuiltins[] = {
      {"int", Kind::Int}, {"float", Kind::Float}, {"bool", Kind::Bool}, {"string", Kind::String},
      {"LuaTable", Kind::LuaTable}};
  for (const auto& [name, kind] : kBuiltins)
    if (word == name) return Resolved{FieldType{std::string(name), kind}, false};
  if (auto it = typeCache.find(std::string(word)); it != typeCache.end()) return it->second;

  // Engine classes (scene objects, components, assets), then classes bound to the scripts; a qualified
  // name is tried whole, then by its last part.
  auto lookup = [](std::string_view name) -> std::optional<Resolved> {
    if (name.empty()) return std::nullopt;
    const Resolved object{FieldType{std::string(name), Kind::Object}, false};
    if (name == "GameObject" || name == "Object" || engine::ComponentRegistry::Has(name) ||
        engine::AssetTypes::FindClass(name) != nullptr)
      return object;
    engine::LuaState* state = LuaManager::Instance().mainState();
    const engine::LuaClass* bound = state != nullptr ? state->registry().Find(name) : nullptr;
    // A bound class that is not an engine object is a known type but cannot be kept in an item, so
    // it is marked ignored and `Parse` leaves its field out without failing.
    if (bound != nullptr)
      return bound->kind == engine::LuaClassKind::EngineObject ? object : Resolved{FieldType{std::string(name), Kind::Object}, true};
    return std::nullopt;
  };
  std::optional<Resolved> found = lookup(word);
  if (!found) {
    const size_t dot = word.rfind('.');
    if (dot != std::string_view::npos) found = lookup(word.substr(dot + 1));
  }
  // Failures are not cached: a name unknown while there is no main Lua state may resolve once the
  // state exists.
  if (found) typeCache.emplace(std::string(word), *found);
  return found;
}

// Answers false at the first unknown type, leaving in `into` the fields read up to there;
// `UpdateSchema` decides whether they are used.
bool LuaBehaviour::Parse(std::array<Category, 3>& into) {
  for (const std::string& line : schema) {
    const std::vector<std::string_view> parts = SplitBlanks(Trim(line));
    // A line counts only as exactly "type name". Two blanks between them, as in "int  hp", give
    // three pieces, and the line is passed over without a log; so is an empty line.
    if (parts.size() != 2) continue;
    const std::optional<Resolved> type = ResolveType(parts[0]);
    if (!type) {
      Logger::LogError("Not support type: " + std::string(parts[0]));
      return false;
    }
    if (type->ignored) continue;
    Category& c = into[static_cast<size_t>(type->type.category())];
    if (c.Find(parts[1]) >= 0) continue;  // the first declaration wins
    c.names.emplace_back(parts[1]);
    c.types.push_back(type->type);
  }
  return true;
}

void LuaBehaviour::UpdateSchema() {
  std::array<Category, 3> parsed;
  for (int i = 0; i < 3; ++i) parsed[static_cast<size_t>(i)].index = i;
  const bool complete = Parse(parsed);
  if (!categories_) {
    // The first build takes the value lists as they are (saved values line up with their declarations).
    for (Category& c : parsed) c.owner = this;
    // Even an incomplete first parse is kept, with the fields declared before the failing line.
    categories_ = std::move(parsed);
    return;
  }
  if (!complete) return;  // a failed parse leaves the fields as they were
  for (size_t i = 0; i < 3; ++i) Category::Refresh((*categories_)[i], parsed[i]);
}

void LuaBehaviour::EnsureCategories() {
  if (!categories_) UpdateSchema();
}

std::vector<LuaBehaviour::FakeField> LuaBehaviour::GetFakeFields() {
  EnsureCategories();
  std::vector<FakeField> fields;
  for (const Category& c : *categories_) {
    for (size_t i = 0; i < c.names.size(); ++i) fields.push_back(FakeField{c.names[i], c.types[i], c.index, this});
  }
  return fields;
}

void LuaBehaviour::SetValue(const FakeField& field, const engine::LuaValue& value) {
  EnsureCategories();
  if (field.category < 0 || field.category > 2) return;
  if (!(*categories_)[static_cast<size_t>(field.category)].SetValue(field.name, value)) return;
  // The field handed in may name another behaviour as owner, so the value is read back through
  // this one. The table thus gets what was stored: 2.7 set on an int field arrives as 2.
  FakeField mine = field;
  mine.owner = this;
  SetTableValue(mine.name, mine.GetLuaValue());
}

void LuaBehaviour::BindTable(const engine::LuaTable& table) {
  LuaBehaviourBase::BindTable(table);
  // Runs after the base class has bound the table, so a declared field overwrites an entry of the
  // same name that is already there.
  for (const FakeField& field : GetFakeFields()) table.Set(field.name, field.GetLuaValue());
}

void LuaBehaviour::ReadSavedFields(const engine::SavedFields& fields) {
  LuaBehaviourBase::ReadSavedFields(fields);
  if (const nlohmann::json* s = fields.Find("schema"); s != nullptr && s->is_string()) {
    // One text of lines, as an editor keeps a multi-line field.
    schema.clear();
    const std::string text = s->get<std::string>();
    size_t start = 0;
    // The `<=` lets a text that ends in a line break yield one last empty line, which `Parse`
    // skips; empty text likewise gives a single empty line.
    while (start <= text.size()) {
      const size_t end = text.find('\n', start);
      schema.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  } else if (s != nullptr) {
    schema = fields.GetStrings("schema");
  }
  // A list absent from the save keeps its current content; one that is present is replaced as a
  // whole, not merged.
  if (fields.Has("items")) {
    items.clear();
    for (const engine::SavedReference& ref : fields.GetReferences("items")) {
      Item item;
      if (ref.asset != nullptr) {
        item.asset = ref.asset;
      } else {
        item.object = ref.object;
      }
      items.push_back(std::move(item));
    }
  }
  if (fields.Has("ints")) ints = fields.GetInts("ints");
  if (fields.Has("strings")) strings = fields.GetStrings("strings");
}

void LuaBehaviour::OnAfterLoad() {
  LuaBehaviourBase::OnAfterLoad();
  UpdateSchema();
}
