// codecbench: runs one bundle codec over files, with the same arguments as the command-line peers.
//   codecbench [--no-sync] unlzma IN OUT
//   codecbench [--no-sync] bspatch OLD NEW PATCH
//   codecbench md5 FILE
// --no-sync skips the flush to disk before the output is renamed into place (the peers never flush).
#include <cstdio>
#include <cstring>
#include <string>

#include "bundle_update/BSDiffPatch.h"
#include "bundle_update/MD5Hash.h"
#include "bundle_update/StagedFile.h"
#include "bundle_update/lzma.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: codecbench [--no-sync] unlzma IN OUT\n"
               "       codecbench [--no-sync] bspatch OLD NEW PATCH\n"
               "       codecbench md5 FILE\n");
  return 2;
}

int Failed(const std::string& error) {
  std::fprintf(stderr, "codecbench: %s\n", error.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--no-sync") == 0) {
    Vantor::StagedFile::SetDurable(false);
    --argc;
    ++argv;
  }
  if (argc < 2) return Usage();
  std::string command = argv[1];
  std::string error;
  if (command == "unlzma" && argc == 4) {
    return Vantor::lzma::LzmaUtilDecode(argv[2], argv[3], &error) == Vantor::lzma::kSuccess ? 0 : Failed(error);
  }
  if (command == "bspatch" && argc == 5) {
    return Vantor::BSDiffPatch::Apply(argv[2], argv[4], argv[3], &error) ? 0 : Failed(error);
  }
  if (command == "md5" && argc == 3) {
    auto digest = Vantor::MD5Hash::ComputeFile(argv[2], &error);
    if (!digest) return Failed(error);
    std::printf("%s  %s\n", digest->c_str(), argv[2]);
    return 0;
  }
  return Usage();
}
