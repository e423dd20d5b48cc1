#pragma once
// The shell's strings: picks a string table by the player's language, loads it from the bundles on first
// use, answers texts by key and switches the UI toolkit's right-to-left mode for right-to-left tables.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class LocalizationManager {
 public:
  // Language numbers of the system-language list that the table choice names.
  static constexpr int Arabic = 1;
  static constexpr int Chinese = 6;
  static constexpr int Dutch = 9;
  static constexpr int English = 10;
  static constexpr int Finnish = 13;
  static constexpr int French = 14;
  static constexpr int German = 15;
  static constexpr int Hebrew = 17;
  static constexpr int Indonesian = 20;
  static constexpr int Italian = 21;
  static constexpr int Japanese = 22;
  static constexpr int Korean = 23;
  static constexpr int Portuguese = 28;
  static constexpr int Russian = 30;
  static constexpr int Spanish = 34;
  static constexpr int Thai = 36;
  static constexpr int Vietnamese = 39;
  static constexpr int ChineseSimplified = 40;
  static constexpr int ChineseTraditional = 41;
  static constexpr int Unknown = 42;

  // The stored preference "language", by default the device's language; a stored or device value of 6
  // (generic Chinese) is stored as 40 and answered as 40.
  static int GetLanguage();
  // The text of the key; loads the table when there is none. Empty text for a missing key.
  static std::string GetString(std::string_view key);
  // Drops the table; the next GetString loads it again (with the language then stored).
  static void Clear();

  // "string_ar", "string_zh_CN", ... ; "string_en" for languages without a table of their own.
  static std::string GetTableName(int language);

  // The device's language. The desktop has no system setting for it, so it is read from the locale
  // (LC_ALL, LC_MESSAGES, LANG); the player and tests may set it.
  static int GetSystemLanguage();
  static void SetSystemLanguage(int language);
  // The language number of a POSIX locale name ("fr_FR.UTF-8" gives 14, "zh_TW" 41); Unknown otherwise.
  static int LanguageFromLocale(std::string_view locale);

  // True while a table is loaded (tests).
  static bool HasTable() { return stringTable.has_value(); }

 private:
  static void LoadTable();
  static bool LoadOne(const std::string& name, std::string& text);
  static void Fill(std::string_view text);

  // None until the first GetString and after Clear.
  static inline std::optional<std::unordered_map<std::string, std::string>> stringTable;
  static inline std::optional<int> systemLanguage;
};
