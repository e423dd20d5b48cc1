#pragma once
// The application's identity and paths (persistent data, package), quit request, frame rate and sleep settings.
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer };

// Values of Application::sleepTimeout besides a number of seconds.
struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

class Application {
 public:
  // Folder for the client's own files, without a trailing "/". Created when missing each time it is read;
  // a folder that cannot be created is logged and the path still answered.
  static std::string persistentDataPath();
  // False (logged, path unchanged) for an empty path or one that cannot be created.
  static bool SetPersistentDataPath(const std::string& path);

  // Path of the application package file.
  static std::string dataPath();
  static void SetDataPath(const std::string& path);
  // "jar:file://" + dataPath + "!/assets"
  static std::string streamingAssetsPath();

  static RuntimePlatform platform() { return RuntimePlatform::Android; }
  static bool isEditor() { return false; }

  static std::string version();
  static void SetVersion(const std::string& version);

  // Records the request; the player loop ends after the frame in which it reads it.
  static void Quit();
  static bool IsQuitRequested();
  static void ClearQuitRequest();

  // -1: the platform's default rate.
  static int targetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);

  // SleepTimeout::NeverSleep, SleepTimeout::SystemSetting or seconds; kept as a plain value here.
  static int sleepTimeout();
  static void SetSleepTimeout(int value);

  // Hands the URL to the system's browser. There is none here: the URL is written to the engine log and
  // recorded. Callers decide which URLs may be opened.
  static void OpenURL(const std::string& url);
  // The URLs opened so far, oldest first.
  static std::vector<std::string> OpenedURLs();
  static void ClearOpenedURLs();
};

}  // namespace engine
