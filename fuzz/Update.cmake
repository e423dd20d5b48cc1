# Fuzz targets of the bundle update: LZMA-alone decoding, BSDIFF40 patching and the remote manifest.
# A staged file digests what it writes (MD5 through libcrypto, on a thread beside the writer).
vantor_fuzzer(lzma_fuzzer SOURCES
  bundle_update/lzma.cpp bundle_update/StagedFile.cpp bundle_update/MD5Hash.cpp
  LIBS lzma crypto Threads::Threads)

vantor_fuzzer(bsdiff_fuzzer SOURCES
  bundle_update/BSDiffPatch.cpp bundle_update/StagedFile.cpp bundle_update/MD5Hash.cpp
  LIBS bz2 crypto Threads::Threads)

vantor_fuzzer(remote_manifest_fuzzer SOURCES
  bundle_update/MyManifest.cpp bundle_update/Base64.cpp resources/NameRule.cpp foundation/Logger.cpp
  engine/io/AtomicFile.cpp engine/log/Log.cpp
  LIBS Threads::Threads)
