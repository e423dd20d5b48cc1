#pragma once
// The bundletool's commands; each returns the process exit code and reports a failure as one line on stderr.
#include <string>
#include <vector>

namespace bundletool {

int Pack(const std::string& dir, const std::string& out, const std::string& prefix);
int List(const std::string& bundle);
int Extract(const std::string& bundle, const std::string& dir);
int Lzma(const std::string& in, const std::string& out);
// The client's own LZMA-alone decoder and BSDIFF40 patcher, with their limits: OUT and NEW appear only
// when the whole input decoded or the whole patch applied.
int Unlzma(const std::string& in, const std::string& out);
int Patch(const std::string& oldFile, const std::string& patch, const std::string& newFile);

struct ManifestOptions {
  std::string out;
  std::vector<std::string> bundles;     // decoded bundle files; the file name is the bundle name
  std::vector<std::string> priorities;  // NAME=N
  std::vector<std::string> deps;        // NAME=a,b
  std::vector<std::string> packed;      // NAME=FILE: the compressed copy that gives size and hash2
  std::vector<std::string> images;      // NAME,WIDTH,HEIGHT,FLAGS,ATLAS
};
int Manifest(const ManifestOptions& options);

int Package(const std::string& out, const std::string& manifest, const std::vector<std::string>& bundles);

// The asset type a packed file gets from its extension.
std::string TypeForExtension(const std::string& path);
// The type for a packed file: by extension, except that ".asset" files holding navigation data are "navmesh".
std::string TypeForFile(const std::string& path, const std::string& source);

}  // namespace bundletool
