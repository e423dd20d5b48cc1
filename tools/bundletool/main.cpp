// bundletool: packs folders into resource bundles, writes full manifests, LZMA-compresses files and
// builds package zips, for the tests and the demo build; decodes and patches with the client's codecs.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "Commands.h"
#include "engine/log/Log.h"

// Declares the subcommands, lets CLI11 fill the bound variables, then calls the one command
// chosen. The exit code is the command's own 0 or 1, or 2 when the arguments do not parse.
int main(int argc, char** argv) {
  // The tool reports its own errors; library log lines would only repeat them.
  engine::Log::SetConsoleEnabled(false);

  CLI::App app{"Resource bundle tool"};
  // Requires exactly one subcommand, which the shared variables and the dispatch at the end rely
  // on.
  app.require_subcommand(1);

  // Several subcommands bind the same strings, such as out. They cannot disturb each other,
  // because only one subcommand is parsed per run.
  std::string dir, out, prefix, bundle, in;
  auto* pack = app.add_subcommand("pack", "Pack every file under DIR into the bundle OUT");
  pack->add_option("DIR", dir)->required();
  pack->add_option("OUT", out)->required();
  pack->add_option("--prefix", prefix, "Path put in front of every entry name, such as assets/lua2/");

  auto* list = app.add_subcommand("list", "List the entries of a bundle: path, type, size");
  list->add_option("BUNDLE", bundle)->required();

  auto* extract = app.add_subcommand("extract", "Write every entry of BUNDLE under DIR");
  extract->add_option("BUNDLE", bundle)->required();
  extract->add_option("DIR", dir)->required();

  auto* lzma = app.add_subcommand("lzma", "Compress IN into the LZMA-alone file OUT");
  lzma->add_option("IN", in)->required();
  lzma->add_option("OUT", out)->required();

  auto* unlzma = app.add_subcommand("unlzma", "Decode the LZMA-alone file IN into OUT as the client does");
  unlzma->add_option("IN", in)->required();
  unlzma->add_option("OUT", out)->required();

  std::string oldFile, patchFile, newFile;
  auto* patch = app.add_subcommand("patch", "Apply the BSDIFF40 patch PATCH to OLD, writing NEW, as the client does");
  patch->add_option("OLD", oldFile)->required();
  patch->add_option("PATCH", patchFile)->required();
  patch->add_option("NEW", newFile)->required();

  // The list options collect into vectors as raw text; the NAME=VALUE and image formats are
  // checked later, in Manifest, so mistakes there exit with 1 instead of 2.
  bundletool::ManifestOptions mo;
  auto* manifest = app.add_subcommand("manifest", "Write a full manifest with one record per bundle");
  manifest->add_option("OUT", mo.out)->required();
  manifest->add_option("--bundle", mo.bundles, "Bundle file; its file name is the bundle name")->required();
  manifest->add_option("--priority", mo.priorities, "NAME=N download priority (default 0)");
  manifest->add_option("--deps", mo.deps, "NAME=a,b bundles loaded before NAME");
  manifest->add_option("--packed", mo.packed, "NAME=FILE compressed copy giving the size and hash2");
  manifest->add_option("--image", mo.images, "NAME,WIDTH,HEIGHT,FLAGS,ATLAS image line entry");

  std::string manifestFile;
  std::vector<std::string> bundles;
  auto* package = app.add_subcommand("package", "Build a package zip with assets/manifest_in and assets/<bundle>");
  package->add_option("OUT", out)->required();
  package->add_option("--manifest", manifestFile)->required();
  package->add_option("--bundle", bundles, "Bundle file stored as assets/<file name>");

  try {
    // parse throws for help requests as well as for errors. The help types derive from ParseError,
    // so their handlers must come first, or asking for help would be reported as a failure with
    // code 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Prints the help text and returns CLI11's success code.
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "bundletool: %s\n", e.what());
    return 2;
  }

  // A subcommand pointer dereferences to an object that converts to true when it was named on the
  // command line. "pack ui ui.ab" therefore runs Pack with an empty prefix.
  if (*pack) return bundletool::Pack(dir, out, prefix);
  if (*list) return bundletool::List(bundle);
  if (*extract) return bundletool::Extract(bundle, dir);
  if (*lzma) return bundletool::Lzma(in, out);
  if (*unlzma) return bundletool::Unlzma(in, out);
  if (*patch) return bundletool::Patch(oldFile, patchFile, newFile);
  if (*manifest) return bundletool::Manifest(mo);
  if (*package) return bundletool::Package(out, manifestFile, bundles);
  return 2;
}
