# cmake -DBUNDLETOOL=... -DBSDIFF=... -DOUT=<demo build folder> -DCONFIG=<devserver.json> -P BuildDemo.cmake
#
# From the packed bundles under OUT/bundles (the content network's versions) and OUT/package-bundles (the
# package's own Lua bundle and its built-in resources), builds:
#   OUT/demo.pkg                     the package: assets/manifest_in, the LZMA bundles, assets/builtin
#   OUT/server/devserver.json        the devserver's config
#   OUT/server/remote_manifest.lzma  the remote manifest the directory answer carries (mf_d)
#   OUT/server/content/              the content network: LZMA bundles, "manifest2", Patches/<old hash>
# Everything is made anew, so no file of an earlier build lingers.
cmake_minimum_required(VERSION 3.25)

foreach(var BUNDLETOOL BSDIFF OUT CONFIG)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildDemo.cmake needs -D${var}=...")
  endif()
endforeach()

set(work ${OUT}/work)
set(package ${work}/package)
set(server ${OUT}/server)
set(content ${server}/content)
file(REMOVE_RECURSE ${work} ${server})
file(MAKE_DIRECTORY ${package} ${content}/Patches)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " line)
    message(FATAL_ERROR "${line} failed (${rc}): ${err}${out}")
  endif()
endfunction()

# Upper-case MD5 of a file, as bundle records carry it.
function(md5_upper file outvar)
  file(MD5 ${file} digest)
  string(TOUPPER ${digest} digest)
  set(${outvar} ${digest} PARENT_SCOPE)
endfunction()

# Kilobytes, rounded up: a file that is not empty is never 0 KB.
function(kilobytes file outvar)
  file(SIZE ${file} bytes)
  math(EXPR kb "(${bytes} + 1023) / 1024")
  set(${outvar} ${kb} PARENT_SCOPE)
endfunction()

set(defaults login global_p text shaders)
set(remote ${defaults} lua lualocale_10)

# The package: the default bundles and the old Lua bundle, LZMA-compressed as the client copies them out.
set(packed_args)
set(package_args)
foreach(name ${defaults})
  run(${BUNDLETOOL} lzma ${OUT}/bundles/${name} ${package}/${name})
  list(APPEND packed_args --bundle ${OUT}/bundles/${name} --packed ${name}=${package}/${name})
  list(APPEND package_args --bundle ${package}/${name})
endforeach()
run(${BUNDLETOOL} lzma ${OUT}/package-bundles/lua ${package}/lua)
list(APPEND packed_args --bundle ${OUT}/package-bundles/lua --packed lua=${package}/lua)
list(APPEND package_args --bundle ${package}/lua)
run(${BUNDLETOOL} manifest ${package}/manifest_in ${packed_args})
file(COPY ${OUT}/package-bundles/builtin DESTINATION ${package})
list(APPEND package_args --bundle ${package}/builtin)
run(${BUNDLETOOL} package ${OUT}/demo.pkg.new --manifest ${package}/manifest_in ${package_args})
file(RENAME ${OUT}/demo.pkg.new ${OUT}/demo.pkg)

# The content network: every bundle of the newer set, LZMA-compressed, and the full manifest "manifest2".
set(content_args)
foreach(name ${remote})
  run(${BUNDLETOOL} lzma ${OUT}/bundles/${name} ${content}/${name})
  list(APPEND content_args --bundle ${OUT}/bundles/${name} --packed ${name}=${content}/${name})
endforeach()
run(${BUNDLETOOL} manifest ${work}/manifest2 ${content_args})
run(${BUNDLETOOL} lzma ${work}/manifest2 ${content}/manifest2)

# The patch from the package's Lua bundle to the newer one, named by the old version's hash.
md5_upper(${OUT}/package-bundles/lua old_lua_hash)
run(${BSDIFF} ${OUT}/package-bundles/lua ${OUT}/bundles/lua ${content}/Patches/${old_lua_hash})
kilobytes(${content}/Patches/${old_lua_hash} patch_kb)

# The remote manifest: "bundle,,priority,size,hash2,hash=" per bundle, then the patch line. Everything is
# required (priority 0), so play waits for the whole set.
set(text "")
foreach(name ${remote})
  kilobytes(${content}/${name} kb)
  md5_upper(${content}/${name} hash2)
  md5_upper(${OUT}/bundles/${name} hash)
  string(APPEND text "${name},,0,${kb},${hash2},${hash}=")
endforeach()
string(APPEND text "P:${old_lua_hash}|${patch_kb}=")
file(WRITE ${work}/remote_manifest ${text})
run(${BUNDLETOOL} lzma ${work}/remote_manifest ${server}/remote_manifest.lzma)

configure_file(${CONFIG} ${server}/devserver.json COPYONLY)
