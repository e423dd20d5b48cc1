# vantor_bundle(TARGET name DIR dir OUT file [PREFIX p])
# Packs every file under DIR into the bundle OUT with bundletool at build time; the target `name`
# (part of the default build) stands for the bundle, so other targets can depend on it.
include_guard(GLOBAL)

function(vantor_bundle)
  cmake_parse_arguments(VB "" "TARGET;DIR;OUT;PREFIX" "" ${ARGN})
  if(NOT VB_TARGET OR NOT VB_DIR OR NOT VB_OUT)
    message(FATAL_ERROR "vantor_bundle needs TARGET, DIR and OUT")
  endif()
  if(VB_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vantor_bundle: unknown arguments ${VB_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(dir "${VB_DIR}" ABSOLUTE)
  if(NOT IS_DIRECTORY "${dir}")
    message(FATAL_ERROR "vantor_bundle: no such folder ${dir}")
  endif()
  # Re-globbed at build time, so adding or removing a file repacks the bundle.
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${dir}/*")
  set(prefix_args)
  if(DEFINED VB_PREFIX AND NOT VB_PREFIX STREQUAL "")
    set(prefix_args --prefix "${VB_PREFIX}")
  endif()
  get_filename_component(out_dir "${VB_OUT}" DIRECTORY)
  add_custom_command(
    OUTPUT "${VB_OUT}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND $<TARGET_FILE:bundletool> pack "${dir}" "${VB_OUT}" ${prefix_args}
    DEPENDS bundletool ${inputs}
    COMMENT "Packing bundle ${VB_OUT}"
    VERBATIM)
  add_custom_target(${VB_TARGET} ALL DEPENDS "${VB_OUT}")
endfunction()
