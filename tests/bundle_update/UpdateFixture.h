#pragma once
// Fixture for the bundle update's tests: the shell fixture (a persistent-data folder with the default
// bundles, the message box and toast templates and English strings), the update's settings reset around
// each test, recorders of the shell's boxes and toasts and of tracker events, and helpers that make real
// LZMA files and patches with the command-line peers.
#include <gtest/gtest.h>
#include <lzma.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bundle_update/DownLoadTask.h"
#include "bundle_update/DownloadBehaviour.h"
#include "bundle_update/DownloadInfo.h"
#include "bundle_update/MD5Hash.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/io/Application.h"
#include "engine/platform/JavaBridge.h"
#include "engine/web/Reachability.h"
#include "platform_bridges/Tracker.h"
#include "resources/FullManifest.h"
#include "resources/ResManager.h"
#include "startup/BaseDefine.h"
#include "startup/MessageBox.h"
#include "startup/ShellComponentsFixture.h"
#include "startup/UICommon.h"
#include "support/LoopbackHttpServer.h"

namespace updatetest {

using Vantor::AssetsRes::DownloadInfo;

inline bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Bundle-like bytes, reproducible from the seed.
inline std::string Content(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < size) {
    s += "asset " + std::to_string(rng() % 5000) + " ";
    if (rng() % 5 == 0) s.push_back(static_cast<char>(rng()));
  }
  s.resize(size);
  return s;
}

// A later version: a few bytes changed and some appended.
inline std::string Edited(std::string bytes, unsigned seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < 8 && !bytes.empty(); ++i) bytes[rng() % bytes.size()] = static_cast<char>(rng());
  return bytes + Content(500, seed + 1);
}

inline std::string Md5(const std::string& bytes) {
  return Vantor::MD5Hash::ComputeBytes(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// An LZMA-alone file made in-process, for tests where only the client reads the bytes.
inline std::string LzmaOf(const std::string& bytes) {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 1);
  lzma_stream s = LZMA_STREAM_INIT;
  std::string out;
  if (lzma_alone_encoder(&s, &options) != LZMA_OK) return out;
  out.resize(bytes.size() + bytes.size() / 2 + 4096);
  s.next_in = reinterpret_cast<const uint8_t*>(bytes.data());
  s.avail_in = bytes.size();
  s.next_out = reinterpret_cast<uint8_t*>(out.data());
  s.avail_out = out.size();
  const lzma_ret ret = lzma_code(&s, LZMA_FINISH);
  out.resize(ret == LZMA_STREAM_END ? s.total_out : 0);
  lzma_end(&s);
  return out;
}

// The LZMA-alone file xz writes for the bytes, as the content network holds bundles; none without xz.
inline std::optional<std::string> XzLzma(const std::string& bytes) {
  vtest::ScratchDir dir;
  WriteFile(dir.File("in"), bytes);
  const std::string cmd = "xz --format=lzma -c " + Quote(dir.File("in")) + " > " + Quote(dir.File("out"));
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  return ReadFile(dir.File("out"));
}

// The BSDIFF40 patch bsdiff makes from old to new; none without bsdiff.
inline std::optional<std::string> Bsdiff(const std::string& oldBytes, const std::string& newBytes) {
  vtest::ScratchDir dir;
  WriteFile(dir.File("old"), oldBytes);
  WriteFile(dir.File("new"), newBytes);
  const std::string cmd =
      "bsdiff " + Quote(dir.File("old")) + " " + Quote(dir.File("new")) + " " + Quote(dir.File("p"));
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  return ReadFile(dir.File("p"));
}

class UpdateTest : public vtest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    BaseDefine::ResetForTests();
    engine::Reachability::Set(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    DownLoadTask::unreachableTicks = 0;
    engine::JavaBridge::ResetToDefaults();
    engine::JavaBridge::Register(Tracker::kBridgeClass, "sendTrackingWithEvent", [this](const engine::JavaArgs& args) {
      events_.emplace_back(*args.at(0).As<std::string>(), *args.at(1).As<std::string>());
      return engine::JavaValue();
    });
    AddTable("string_en", {{"ask_leave_game", "Leave the game?"},
                           {"yes", "Yes"},
                           {"no", "No"},
                           {"ok", "OK"},
                           {"retry", "Retry"},
                           {"confirm", "Go"},
                           {"leave_game", "Leave"},
                           {"download_fail", "Download failed"},
                           {"download_res", "Download {0} now?"},
                           {"connect_not_reachable", "No network"},
                           {"manifest_not_match", "Manifests differ"},
                           {"first_download_tip", "First start"},
                           {"FetchManifest", "Fetching"},
                           {"ManifestSuccess", "Manifest ok"},
                           {"ManifestFail", "Manifest failed"},
                           {"downloading", "Downloading"},
                           {"login_game", "Logging in"}});
    AddTemplate("MessageBox.prefab", MessageBoxTemplate(false));
    AddTemplate("ToastUI.prefab", ToastTemplate(0.1f));
    Boot();
    listener_ = UICommon::AddListener([this](const ShellUIEvent& e) {
      if (e.kind == ShellUIEvent::Kind::MessageBoxShown) boxes_.push_back(e.text);
      if (e.kind == ShellUIEvent::Kind::ToastShown) toasts_.push_back(e.text);
    });
  }

  void TearDown() override {
    UICommon::RemoveListener(listener_);
    ShellTest::TearDown();
    BaseDefine::ResetForTests();
    engine::Reachability::Set(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::JavaBridge::ResetToDefaults();
    DownLoadTask::unreachableTicks = 0;
  }

  static std::string Local(const std::string& name) { return ResManager::GetLocalPath(name); }

  // "Main" with the scheduler, made under the current reachability.
  DownloadBehaviour* MakeScheduler() {
    engine::GameObject* main = engine::GameObject::Create("Main");
    return main->AddComponent<DownloadBehaviour>();
  }

  static DownloadInfo Info(const std::string& bundle, uint32_t priority, DownloadInfo::Type type,
                           std::optional<std::string> hash = std::nullopt,
                           std::optional<std::string> currentHash = std::nullopt, uint32_t size = 10) {
    MyManifest::Item item(bundle, priority, size);
    item.hash = std::move(hash);
    DownloadInfo info(item);
    info.type = type;
    info.currentHash = std::move(currentHash);
    return info;
  }

  // A record of the bundle in the local manifest and in "manifest_", as an earlier run leaves it.
  static void AddLocalRecord(const std::string& bundle, const std::string& hash) {
    auto record = std::make_shared<AB>();
    record->bundle = bundle;
    record->hash = hash;
    record->assets = {"Assets/HotRes/" + bundle + "/a.txt"};
    ResManager::GetLocalManifest()->AddAB(record);
    ASSERT_TRUE(ResManager::GetLocalManifest()->WriteTo(ResManager::GetLocalManifestPath()));
  }
  // The hash "manifest_" on disk lists for the bundle; none without a record.
  static std::optional<std::string> HashOnDisk(const std::string& bundle) {
    std::unique_ptr<Vantor::AssetsRes::FullManifest> onDisk =
        Vantor::AssetsRes::FullManifest::Read(ResManager::GetLocalManifestPath());
    if (onDisk == nullptr || onDisk->Get(bundle) == nullptr) return std::nullopt;
    return onDisk->GetHash(bundle).value_or("");
  }

  static MessageBox* TopBox() { return UICommon::messageBoxes.empty() ? nullptr : UICommon::messageBoxes.back().get(); }
  // Presses the button of that label on the top box.
  static bool Press(const std::string& label) {
    MessageBox* box = TopBox();
    if (box == nullptr) return false;
    std::vector<std::string> labels = box->ButtonLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
      if (labels[i] == label) return box->PressButton(i);
    }
    return false;
  }
  size_t EventCount(const std::string& name) const {
    size_t n = 0;
    for (const auto& e : events_) n += e.first == name ? 1 : 0;
    return n;
  }

  int listener_ = 0;
  std::vector<std::string> boxes_;
  std::vector<std::string> toasts_;
  std::vector<std::pair<std::string, std::string>> events_;
};

}  // namespace updatetest
