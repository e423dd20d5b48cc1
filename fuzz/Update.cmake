# Fuzz targets of the bundle update: LZMA-alone decoding, BSDIFF40 patching and the remote manifest.
vantor_fuzzer(lzma_fuzzer SOURCES
  bundle_update/lzma.cpp bundle_update/StagedFile.cpp
  LIBS lzma)

vantor_fuzzer(bsdiff_fuzzer SOURCES
  bundle_update/BSDiffPatch.cpp bundle_update/StagedFile.cpp
  LIBS bz2)

vantor_fuzzer(remote_manifest_fuzzer SOURCES
  bundle_update/MyManifest.cpp bundle_update/Base64.cpp resources/NameRule.cpp foundation/Logger.cpp
  engine/io/AtomicFile.cpp engine/log/Log.cpp
  LIBS Threads::Threads)
