// vantor-devserver: the server directory, the content network and the game server on free loopback
// ports, for the tests and the demo. Prints the bound addresses as one JSON line (and writes them to
// --port-file), then serves until SIGINT or SIGTERM, or until standard input closes when it is a pipe,
// socket or terminal.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ContentServer.h"
#include "DirectoryServer.h"
#include "engine/io/AtomicFile.h"
#if defined(VANTOR_DEVSERVER_GAME)
#include "GameServer.h"
#endif

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vantor-devserver: %s\n", message.c_str());
  return 1;
}

// Standard input counts as a lifeline only when someone can close it; /dev/null or a file would end
// the server at once.
bool StdinIsALifeline() {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || ::isatty(STDIN_FILENO);
}

// Blocks until a stop signal arrives or the lifeline closes.
void WaitForStop(int signalFd, bool watchStdin) {
  while (true) {
    pollfd fds[2] = {{signalFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    int n = ::poll(fds, watchStdin ? 2 : 1, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    if (watchStdin && fds[1].revents != 0) {
      char buffer[4096];
      ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (got <= 0 && !(got < 0 && errno == EINTR)) return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Loopback server directory, content network and game server for tests and the demo"};
  std::string configPath, portFile;
  app.add_option("--config", configPath, "JSON config with \"directory\", \"content\" and \"game\" sections")
      ->required();
  app.add_option("--port-file", portFile, "Where to write the bound addresses as JSON");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }

  nlohmann::json config;
  {
    std::ifstream in(configPath);
    if (!in) return Fail("cannot read " + configPath);
    config = nlohmann::json::parse(in, nullptr, false);
    if (config.is_discarded() || !config.is_object()) return Fail(configPath + " is not a JSON object");
  }
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(configPath, ec);
  const std::string baseDir = absolute.parent_path().string();

  // Signals are taken through a descriptor: block them before any server thread starts, so every
  // thread inherits the mask and none of them is interrupted.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  int signalFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (signalFd < 0) return Fail("cannot watch signals");

  nlohmann::json bound = nlohmann::json::object();
  std::map<std::string, std::string> vars;

#if defined(VANTOR_DEVSERVER_GAME)
  std::unique_ptr<devserver::GameServer> game;
  if (config.contains("game")) {
    game = std::make_unique<devserver::GameServer>(config["game"]);
    uint16_t port = game->Start(0);
    if (port == 0) return Fail("the game server did not start");
    std::string host = config["game"].is_object() ? config["game"].value("bind", "127.0.0.1") : "127.0.0.1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    vars["GAME"] = host + ":" + std::to_string(port);
    bound["game"] = vars["GAME"];
    bound["game_port"] = port;
  }
#else
  if (config.contains("game")) std::fprintf(stderr, "vantor-devserver: this build has no game server\n");
#endif

  std::unique_ptr<devserver::ContentServer> content;
  if (config.contains("content")) {
    content = std::make_unique<devserver::ContentServer>(config["content"], baseDir);
    if (!content->ok()) return Fail("content: " + content->error());
    if (!content->Start()) return Fail("the content network did not start");
    std::vector<std::string> urls = content->BaseUrls();
    std::string all;
    for (size_t i = 0; i < urls.size(); ++i) {
      vars["CDN" + std::to_string(i)] = urls[i];
      all += (i ? ";" : "") + urls[i];
    }
    vars["CDN"] = all;
    bound["content"] = urls;
    bound["content_ports"] = content->Ports();
  }

  std::unique_ptr<devserver::DirectoryServer> directory;
  if (config.contains("directory")) {
    directory = std::make_unique<devserver::DirectoryServer>(config["directory"], baseDir);
    if (!directory->ok()) return Fail("directory: " + directory->error());
    for (const auto& [name, value] : vars) directory->SetVariable(name, value);
    if (!directory->Start()) return Fail("the server directory did not start");
    bound["directory"] = directory->BaseUrls();
    bound["directory_ports"] = directory->Ports();
  }
  if (bound.empty()) return Fail(configPath + " has no \"directory\", \"content\" or \"game\" section to serve");

  const std::string line = bound.dump();
  if (!portFile.empty()) {
    // Whole or not at all, so a script that polls for the file never reads half of it; and before the
    // line on standard output, so whoever reads that line finds the file too.
    engine::IoResult written = engine::AtomicFile::WriteAtomic(portFile, line + "\n");
    if (!written) return Fail("cannot write " + portFile + ": " + written.message);
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);

  WaitForStop(signalFd, StdinIsALifeline());

  if (directory) directory->Stop();
  if (content) content->Stop();
#if defined(VANTOR_DEVSERVER_GAME)
  if (game) game->Stop();
#endif
  if (!portFile.empty()) std::filesystem::remove(portFile, ec);
  ::close(signalFd);
  return 0;
}
