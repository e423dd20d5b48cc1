#include "resources/ResManager.h"

#include <filesystem>
#include <system_error>

#include "engine/io/Application.h"
#include "foundation/Logger.h"
#include "resources/BundleManager.h"
#include "startup/BaseDefine.h"

using Vantor::AssetsRes::FullManifest;

namespace {

struct PathState {
  std::optional<std::string> localFolder;  // ends in "/"; absent until InitPaths
  std::string inpackBase;
  std::shared_ptr<FullManifest> localManifest;
  std::shared_ptr<FullManifest> inpackManifest;
};

PathState& Paths() {
  static auto* state = new PathState();
  return *state;
}

std::string LocalFolderFor(engine::RuntimePlatform platform) {
  switch (platform) {
    case engine::RuntimePlatform::Android:
    case engine::RuntimePlatform::IPhonePlayer:
      return engine::Application::persistentDataPath() + "/";
    case engine::RuntimePlatform::LinuxPlayer:
      break;
  }
  return engine::Application::dataPath() + "/";
}

}  // namespace

void ResManager::InitPaths() {
  PathState& s = Paths();
  if (s.localFolder) return;
  std::string folder = LocalFolderFor(engine::Application::platform());
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) Logger::LogError("Cannot create the local resource folder " + folder + ": " + ec.message());
  }
  s.localFolder = std::move(folder);
  s.inpackBase = "jar:file://" + engine::Application::dataPath() + "!/assets/";
  FullManifest::SetLocalPathSource([](std::string_view name) { return GetLocalPath(name); });
  LoadLocalManifest();
}

std::string ResManager::GetLocalPath(std::string_view name) {
  InitPaths();
  return *Paths().localFolder + std::string(name);
}

std::string ResManager::GetLocalManifestPath() { return GetLocalPath(ManifestName); }

std::string ResManager::GetInpackUrl(std::string_view name) {
  InitPaths();
  return Paths().inpackBase + std::string(name);
}

std::string ResManager::GetInpackManifestUrl() { return GetInpackUrl(InpackManifestName); }

std::string ResManager::GetCdnUrl(std::string_view relativePath) {
  InitPaths();
  return BaseDefine::SERVER_CDN_URL() + std::string(relativePath);
}

std::shared_ptr<FullManifest> ResManager::GetLocalManifest() {
  InitPaths();
  return Paths().localManifest;
}

void ResManager::SetInpackManifest(std::shared_ptr<FullManifest> manifest) {
  InitPaths();
  Paths().inpackManifest = std::move(manifest);
}

std::shared_ptr<FullManifest> ResManager::GetInpackManifest() {
  InitPaths();
  return Paths().inpackManifest;
}

bool ResManager::IsCachedInpack(std::string_view bundle, const std::optional<std::string>& hash) {
  std::shared_ptr<FullManifest> inpack = GetInpackManifest();
  return inpack != nullptr && inpack->IsCached(bundle, hash);
}

std::optional<std::string> ResManager::GetInpackHash(std::string_view bundle) {
  std::shared_ptr<FullManifest> inpack = GetInpackManifest();
  if (inpack == nullptr) return std::nullopt;
  return inpack->GetHash(bundle);
}

void ResManager::LoadLocalManifest() {
  if (!Paths().localFolder) {
    InitPaths();  // which reads the manifest
    return;
  }
  const std::string path = GetLocalManifestPath();
  std::shared_ptr<FullManifest> manifest;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) manifest = FullManifest::Read(path);
  if (manifest != nullptr) {
    manifest->Validate();
  } else {
    Logger::Log("No manifest found: " + path);
    manifest = std::make_shared<FullManifest>();
  }
  Paths().localManifest = std::move(manifest);
}

void ResManager::ResetForTests() {
  PathState& s = Paths();
  if (s.localManifest) BundleManager::Instance().ReleaseFetcher(s.localManifest.get());
  if (s.inpackManifest) BundleManager::Instance().ReleaseFetcher(s.inpackManifest.get());
  s = PathState();
  FullManifest::SetLocalPathSource(nullptr);
}
