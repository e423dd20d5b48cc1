#pragma once
// Whole-program runs of the demo: where the build leaves vantor-client, vantor-devserver and the demo
// package, the demo's server configuration, a devserver started on it, and the client's command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"

namespace vtest::demo {

inline const std::string kBuild = VANTOR_BINARY_DIR;
inline const std::string kClient = kBuild + "/vantor-client";
inline const std::string kDevserver = kBuild + "/tools/devserver/vantor-devserver";
inline const std::string kDemo = kBuild + "/demo";

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the client, the devserver and the demo package have been built.
inline ::testing::AssertionResult Built() {
  for (const std::string& file : {kClient, kDevserver, kDemo + "/demo.pkg", kDemo + "/server/devserver.json"}) {
    if (!std::filesystem::exists(file)) {
      return ::testing::AssertionFailure()
             << file << " is missing: build vantor-client, vantor-devserver and demo_package";
    }
  }
  return ::testing::AssertionSuccess();
}

// The demo's server configuration, with its content folder where the build left it.
inline nlohmann::json Config() {
  nlohmann::json config = nlohmann::json::parse(ReadFile(kDemo + "/server/devserver.json"));
  config["content"]["root"] = kDemo + "/server/content";
  return config;
}

// The devserver on `config`, written to `folder`/`name`.json beside the demo's remote manifest (which the
// configuration names relative to itself).
class Devserver {
 public:
  Devserver(const nlohmann::json& config, const std::string& folder, const std::string& name = "devserver") {
    std::error_code ec;
    std::filesystem::copy_file(kDemo + "/server/remote_manifest.lzma", folder + "/remote_manifest.lzma",
                               std::filesystem::copy_options::skip_existing, ec);
    const std::string file = folder + "/" + name + ".json";
    std::ofstream(file) << config.dump();
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{kDevserver, "--config", file}, "");
    if (process_->started()) addresses_ = nlohmann::json::parse(process_->ReadLine(), nullptr, false);
  }

  // It runs and has printed its addresses.
  bool started() const { return addresses_.is_object() && addresses_.contains("directory"); }
  const nlohmann::json& addresses() const { return addresses_; }
  // Writes the client's settings file that points it at this devserver's directory.
  void WriteSettings(const std::string& file) const {
    std::ofstream(file) << nlohmann::json{{"sso_urls", addresses_["directory"]}}.dump();
  }

 private:
  std::unique_ptr<ChildProcess> process_;
  nlohmann::json addresses_;
};

// vantor-client playing the demo package on the data folder `data` with the settings file `settings`.
inline std::vector<std::string> ClientArgs(const std::string& data, const std::string& settings,
                                           const std::string& maxSeconds = "60") {
  return {kClient, "--package", kDemo + "/demo.pkg", "--data", data, "--settings", settings, "--max-seconds",
          maxSeconds};
}

}  // namespace vtest::demo
