#pragma once
// Stored preferences (int, float, string by key) in an SQLite file under the persistent-data path.
//
// Every Set and Delete is its own transaction, committed with the write-ahead log at synchronous FULL before the
// call returns, so a crash at any moment leaves each key at its old or its new value and nothing waits for Save.
// Save only folds the log back into the main file. A key holds one type at a time: setting another type replaces
// it, and reading it as a different type answers the default.
#include <string>

namespace engine {

class PlayerPrefs {
 public:
  // The file used when no other was opened: persistentDataPath + "/" + kFileName.
  static constexpr const char* kFileName = "playerprefs.sqlite";

  // Opens (creating) the store at `path`, closing the one in use. False, logged, when it cannot be opened; the
  // store then answers defaults and keeps nothing until another Open or Close.
  static bool Open(const std::string& path);
  // Closes the store; the next use opens the default file again.
  static void Close();
  static std::string Path();

  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);

  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
};

}  // namespace engine
