# SPDX-License-Identifier: GPL-3.0-or-later
# The fuzz targets as an external project built with clang and sanitizers,
# when clang with libFuzzer is there. They are built by `make fuzz`, not by
# `all`; NORVEL_FUZZ_TESTS adds a smoke run of each to the tests.
find_program(NORVEL_FUZZ_CXX NAMES clang++-14 clang++)
set(NORVEL_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz target runs as a test")
option(NORVEL_FUZZ_TESTS "Build the fuzz targets with `all` and run each as a test" OFF)
if(NOT NORVEL_FUZZ_CXX)
  message(STATUS "Fuzz targets left out: no clang")
  return()
endif()

set(probe ${CMAKE_BINARY_DIR}/fuzz-probe)
file(WRITE ${probe}.cpp "#include <cstdint>\n#include <cstddef>\n"
     "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
execute_process(COMMAND ${NORVEL_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe}.cpp -o ${probe}
                RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
if(NOT probe_result EQUAL 0)
  message(STATUS "Fuzz targets left out: ${NORVEL_FUZZ_CXX} cannot link libFuzzer")
  return()
endif()

set(fuzz_outside_all ON)
if(NORVEL_FUZZ_TESTS)
  set(fuzz_outside_all OFF)
endif()
include(ExternalProject)
ExternalProject_Add(norvel-fuzz
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${NORVEL_FUZZ_CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL ${fuzz_outside_all}
  INSTALL_COMMAND "")
if(NOT NORVEL_FUZZ_TESTS)
  return()
endif()

foreach(target parse update)
  add_test(NAME FuzzSmoke.${target}
           COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run-fuzzer ${CMAKE_BINARY_DIR}/fuzz/fuzz-${target}
                   ${NORVEL_FUZZ_SECONDS} ${CMAKE_BINARY_DIR}/fuzz-runs/${target} ${NORVEL_CORPUS_DIR})
  set_tests_properties(FuzzSmoke.${target} PROPERTIES TIMEOUT 900 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
# The Markdown check's host, seeded with the built check modules.
add_test(NAME FuzzSmoke.wasmhost
         COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run-fuzzer ${CMAKE_BINARY_DIR}/fuzz/fuzz-wasmhost
                 ${NORVEL_FUZZ_SECONDS} ${CMAKE_BINARY_DIR}/fuzz-runs/wasmhost ${CMAKE_BINARY_DIR}/tests/wasmhost-modules)
set_tests_properties(FuzzSmoke.wasmhost PROPERTIES TIMEOUT 900)
