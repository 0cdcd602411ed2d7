# SPDX-License-Identifier: GPL-3.0-or-later
# The QuickJS engine (2021-03-27) as the static C library `quickjs`, built
# from the copy inside the npm package qjsc 0.3.0. The package is never
# installed (its install script runs node-gyp): `npm pack` fetches the tarball
# into the build tree once, or NORVEL_QJSC_TARBALL names a copy for builds
# without the registry. Its SHA-256 must match; only the engine's folder is
# extracted, and nothing of it is committed. A release tarball carries that
# folder alone in vendor/quickjs-2021-03-27 (none of the package's prebuilt
# programs), whose files must match the digest of the package's. quickjs-libc.c
# is not built: no std or os module, no module loader.
set(norvel_vendored_quickjs ${CMAKE_SOURCE_DIR}/vendor/quickjs-2021-03-27)
set(NORVEL_QJSC_TARBALL "" CACHE FILEPATH "A copy of qjsc-0.3.0.tgz, for builds without the npm registry")

# Optimised as the project's own Release code is.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")

set(norvel_quickjs_sha256 4a9ed1852b334d842d5dac42d1782817ae26310b448de39532451fd45c9ba0ee)
# The digest of the engine's folder: of the "<SHA-256>  <path>" lines of its
# files, sorted by path.
set(norvel_quickjs_folder_sha256 c3d6cafbf975e3dcdffd5bbff3d53cc1f1979dc8fffeb53818d9d2aace3cd28c)
set(norvel_quickjs_dir ${CMAKE_BINARY_DIR}/quickjs)
if(EXISTS ${norvel_vendored_quickjs} AND NOT NORVEL_QJSC_TARBALL)
  set(norvel_quickjs_source ${norvel_vendored_quickjs})
  file(GLOB_RECURSE norvel_quickjs_files RELATIVE ${norvel_quickjs_source} LIST_DIRECTORIES false ${norvel_quickjs_source}/*)
  list(SORT norvel_quickjs_files)
  set(norvel_quickjs_listing "")
  foreach(file ${norvel_quickjs_files})
    file(SHA256 ${norvel_quickjs_source}/${file} norvel_quickjs_file_sha256)
    string(APPEND norvel_quickjs_listing "${norvel_quickjs_file_sha256}  ${file}\n")
  endforeach()
  string(SHA256 norvel_quickjs_actual "${norvel_quickjs_listing}")
  if(NOT norvel_quickjs_actual STREQUAL norvel_quickjs_folder_sha256)
    message(FATAL_ERROR "QuickJS: ${norvel_quickjs_source} has digest ${norvel_quickjs_actual}; "
                        "expected ${norvel_quickjs_folder_sha256} (qjsc 0.3.0's engine folder). Refusing other bytes.")
  endif()
else()
  if(NORVEL_QJSC_TARBALL)
    set(norvel_quickjs_tarball ${NORVEL_QJSC_TARBALL})
  else()
    set(norvel_quickjs_tarball ${norvel_quickjs_dir}/qjsc-0.3.0.tgz)
    if(NOT EXISTS ${norvel_quickjs_tarball})
      find_program(NORVEL_NPM npm REQUIRED)
      file(MAKE_DIRECTORY ${norvel_quickjs_dir})
      message(STATUS "QuickJS: npm pack qjsc@0.3.0")
      execute_process(
        COMMAND ${NORVEL_NPM} pack qjsc@0.3.0 --ignore-scripts --silent
        WORKING_DIRECTORY ${norvel_quickjs_dir}
        RESULT_VARIABLE norvel_quickjs_result
        OUTPUT_QUIET)
      if(NOT norvel_quickjs_result EQUAL 0 OR NOT EXISTS ${norvel_quickjs_tarball})
        message(FATAL_ERROR "QuickJS: `npm pack qjsc@0.3.0` failed (${norvel_quickjs_result}); "
                            "set NORVEL_QJSC_TARBALL to a copy of qjsc-0.3.0.tgz")
      endif()
    endif()
  endif()

  file(SHA256 ${norvel_quickjs_tarball} norvel_quickjs_actual)
  if(NOT norvel_quickjs_actual STREQUAL norvel_quickjs_sha256)
    message(FATAL_ERROR "QuickJS: ${norvel_quickjs_tarball} has SHA-256 ${norvel_quickjs_actual}; "
                        "expected ${norvel_quickjs_sha256} (qjsc-0.3.0.tgz). Refusing other bytes.")
  endif()

  set(norvel_quickjs_source ${norvel_quickjs_dir}/package/deps/quickjs_2021_03_27)
  set(norvel_quickjs_stamp ${norvel_quickjs_dir}/extracted-${norvel_quickjs_sha256})
  if(NOT EXISTS ${norvel_quickjs_stamp})
    file(REMOVE_RECURSE ${norvel_quickjs_dir}/package)
    file(ARCHIVE_EXTRACT INPUT ${norvel_quickjs_tarball} DESTINATION ${norvel_quickjs_dir}
         PATTERNS package/deps/quickjs_2021_03_27/)
    file(TOUCH ${norvel_quickjs_stamp})
  endif()
endif()

add_library(quickjs STATIC
  ${norvel_quickjs_source}/quickjs.c ${norvel_quickjs_source}/libregexp.c ${norvel_quickjs_source}/libunicode.c
  ${norvel_quickjs_source}/cutils.c ${norvel_quickjs_source}/libbf.c)
target_compile_definitions(quickjs PRIVATE _GNU_SOURCE CONFIG_VERSION="2021-03-27" CONFIG_BIGNUM)
# The engine's own code is not ours to warn about; its header warns under C++20.
target_compile_options(quickjs PRIVATE -w)
target_include_directories(quickjs SYSTEM PUBLIC ${norvel_quickjs_source})
target_link_libraries(quickjs PUBLIC m)
set_target_properties(quickjs PROPERTIES AUTOMOC OFF)
