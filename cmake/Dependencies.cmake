# Every library the project links, found once; targets link vantor_deps.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# cpp-httplib comes through pkg-config for its flags: the shared library was built with TLS and
# compression on, and its structs change layout without the same defines.
pkg_check_modules(VDEP REQUIRED IMPORTED_TARGET
  luajit libzip icu-uc icu-i18n libcurl sqlite3 zlib liblzma libcrypto libpng libjpeg nlohmann_json spdlog
  cpp-httplib)

find_library(BZ2_LIBRARY bz2 REQUIRED)
find_library(LUASOCKET_LIBRARY NAMES lua5.1-socket.so.2 liblua5.1-socket.so.2 REQUIRED)
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOURCROWD_LIBRARY DetourCrowd REQUIRED)

add_library(vantor_deps INTERFACE)
target_link_libraries(vantor_deps INTERFACE PkgConfig::VDEP ${BZ2_LIBRARY} ${LUASOCKET_LIBRARY}
  ${DETOURCROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY} Threads::Threads dl)
target_include_directories(vantor_deps SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})

find_package(GTest REQUIRED)
find_package(benchmark QUIET)
