#include "engine/io/Application.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/log/Log.h"

namespace engine {
namespace {

struct AppState {
  std::mutex mutex;  // paths are read from pool threads too
  std::string persistentDataPath;
  std::string dataPath;
  std::string version;
  std::atomic<bool> quitRequested{false};
  std::atomic<int> targetFrameRate{-1};
  std::atomic<int> sleepTimeout{SleepTimeout::SystemSetting};
  std::vector<std::string> openedUrls;  // guarded by mutex
};

AppState& State() {
  static AppState* state = new AppState();  // never destroyed: pool threads may build paths during exit
  return *state;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The user's data folder, as the desktop's conventions place it.
std::string DefaultPersistentDataPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return WithoutTrailingSlash(xdg) + "/vantor-client";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return WithoutTrailingSlash(home) + "/.local/share/vantor-client";
  return "./vantor-client-data";
}

bool EnsureFolder(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  std::filesystem::create_directories(path, ec);
  if (ec || !std::filesystem::is_directory(path)) {
    Log::Error("Application: cannot create the folder " + path + (ec ? ": " + ec.message() : std::string()));
    return false;
  }
  return true;
}

}  // namespace

std::string Application::persistentDataPath() {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (State().persistentDataPath.empty()) State().persistentDataPath = DefaultPersistentDataPath();
    path = State().persistentDataPath;
  }
  EnsureFolder(path);
  return path;
}

bool Application::SetPersistentDataPath(const std::string& path) {
  if (path.empty()) {
    Log::Error("Application: an empty persistent-data path was refused");
    return false;
  }
  std::string clean = WithoutTrailingSlash(path);
  if (!EnsureFolder(clean)) return false;
  std::lock_guard<std::mutex> lock(State().mutex);
  State().persistentDataPath = clean;
  return true;
}

std::string Application::dataPath() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().dataPath;
}

void Application::SetDataPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().dataPath = path;
}

std::string Application::streamingAssetsPath() { return "jar:file://" + dataPath() + "!/assets"; }

std::string Application::version() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().version;
}

void Application::SetVersion(const std::string& version) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().version = version;
}

void Application::Quit() { State().quitRequested.store(true); }

bool Application::IsQuitRequested() { return State().quitRequested.load(); }

void Application::ClearQuitRequest() { State().quitRequested.store(false); }

int Application::targetFrameRate() { return State().targetFrameRate.load(); }

void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate.store(framesPerSecond); }

int Application::sleepTimeout() { return State().sleepTimeout.load(); }

void Application::SetSleepTimeout(int value) { State().sleepTimeout.store(value); }

void Application::OpenURL(const std::string& url) {
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().openedUrls.push_back(url);
  }
  Log::Info("Application.OpenURL: " + url);
}

std::vector<std::string> Application::OpenedURLs() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().openedUrls;
}

void Application::ClearOpenedURLs() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().openedUrls.clear();
}

}  // namespace engine
