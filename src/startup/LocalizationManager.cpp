/*
 * Turns a string key into text in the player's language. The first lookup picks a language number
 * from the stored preference or the system locale, maps it to a table name, loads that text asset
 * from the bundles and fills a map that later lookups share. Clear drops the map, so the next
 * lookup picks the language and loads again; a language change shows only after that.
 */
#include "startup/LocalizationManager.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/TextAsset.h"
#include "engine/io/PlayerPrefs.h"
#include "foundation/JsonHelper.h"
#include "resources/BundleManager.h"
#include "script_host/Lua.h"

namespace {

constexpr const char* kLanguageKey = "language";
constexpr const char* kFallbackTable = "string_en";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

int LocalizationManager::GetLanguage() {
  const int language = engine::PlayerPrefs::GetInt(kLanguageKey, GetSystemLanguage());
  // Plain Chinese names no script, so it is settled as simplified and stored, which makes later
  // calls read the settled value.
  if (language == Chinese) {
    engine::PlayerPrefs::SetInt(kLanguageKey, ChineseSimplified);
    return ChineseSimplified;
  }
  return language;
}

std::string LocalizationManager::GetTableName(int language) {
  switch (language) {
    case Arabic:
      return "string_ar";
    case Chinese:
    case ChineseSimplified:
      return "string_zh_CN";
    case Dutch:
      return "string_nl";
    case Finnish:
      return "string_fi";
    case French:
      return "string_fr";
    case German:
      return "string_de";
    case Indonesian:
      return "string_id";
    case Italian:
      return "string_it";
    case Japanese:
      return "string_jp";
    case Korean:
      return "string_kr";
    case Portuguese:
      return "string_pt";
    case Russian:
      return "string_ru";
    case Spanish:
      return "string_es";
    case Thai:
      return "string_th";
    case Vietnamese:
      return "string_vi";
    case ChineseTraditional:
      return "string_tw";
    // Takes in English, Hebrew, Unknown and any number without a table of its own.
    default:
      return kFallbackTable;
  }
}

std::string LocalizationManager::GetString(std::string_view key) {
  if (!stringTable) LoadTable();
  auto it = stringTable->find(std::string(key));
  // A missing key gives an empty string, not the key itself.
  return it == stringTable->end() ? std::string() : it->second;
}

void LocalizationManager::Clear() { stringTable.reset(); }

void LocalizationManager::LoadTable() {
  // The map exists before loading is tried, so when both tables fail it stays empty and lookups do
  // not try again until Clear.
  stringTable.emplace();
  std::string text;
  if (!LoadOne(GetTableName(GetLanguage()), text) && !LoadOne(kFallbackTable, text)) return;
  Fill(text);
}

bool LocalizationManager::LoadOne(const std::string& name, std::string& text) {
  // Only the text is kept: the asset itself is released when this returns.
  std::shared_ptr<engine::TextAsset> asset = BundleManager::Instance().GetAsset<engine::TextAsset>(name + ".txt");
  if (asset == nullptr) return false;
  // Set only once the asset is found: if "string_ar" is missing and "string_en" loads instead, the
  // flag ends up false.
  Lua::SetArabic(name == "string_ar" || name == "string_he");
  text.assign(asset->text());
  return true;
}

void LocalizationManager::Fill(std::string_view text) {
  for (const std::vector<std::string>& pair : Vantor::JsonHelper::GetJsonArrays<std::string>(text)) {
    if (pair.size() < 2) return;  // a short pair ends the table; what came before stays
    (*stringTable)[pair[0]] = pair[1];
  }
}

int LocalizationManager::GetSystemLanguage() {
  if (!systemLanguage) {
    int language = Unknown;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(variable);
      // The first variable that is set and not empty decides, even if its locale maps to Unknown;
      // the result is cached.
      if (value != nullptr && *value != '\0') {
        language = LanguageFromLocale(value);
        break;
      }
    }
    systemLanguage = language;
  }
  return *systemLanguage;
}

// Replaces the cached value, but a language already stored in the preferences still wins in
// GetLanguage.
void LocalizationManager::SetSystemLanguage(int language) { systemLanguage = language; }

// "zh_TW.UTF-8" splits into "zh" and "_TW.UTF-8" and gives ChineseTraditional; "zh.UTF-8" has no
// territory and gives Chinese; "C" gives Unknown.
int LocalizationManager::LanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const size_t end = locale.find_first_of("_.@");
  const std::string_view language = locale.substr(0, end);
  // Without a separator end is npos, and substr would throw on it.
  const std::string_view rest = end == std::string_view::npos ? std::string_view() : locale.substr(end);
  if (language == "zh") {
    if (StartsWith(rest, "_TW") || StartsWith(rest, "_HK") || StartsWith(rest, "_MO")) return ChineseTraditional;
    if (StartsWith(rest, "_")) return ChineseSimplified;
    return Chinese;
  }
  struct Entry {
    std::string_view code;
    int number;
  };
  static constexpr Entry kLanguages[] = {
      {"ar", Arabic},  {"nl", Dutch},      {"en", English}, {"fi", Finnish},    {"fr", French}, {"de", German},
      {"he", Hebrew},  {"id", Indonesian}, {"it", Italian}, {"ja", Japanese},   {"ko", Korean}, {"pt", Portuguese},
      {"ru", Russian}, {"es", Spanish},    {"th", Thai},    {"vi", Vietnamese},
  };
  for (const Entry& entry : kLanguages) {
    if (entry.code == language) return entry.number;
  }
  return Unknown;
}
