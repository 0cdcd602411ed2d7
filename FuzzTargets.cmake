# The fuzz targets as an external project built with clang and sanitizers,
# and a smoke run of each as a test, when clang with libFuzzer is there.
find_program(NORVEL_FUZZ_CXX NAMES clang++-14 clang++)
set(NORVEL_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz target runs as a test")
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

include(ExternalProject)
ExternalProject_Add(norvel-fuzz
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${NORVEL_FUZZ_CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

foreach(target parse update)
  add_test(NAME FuzzSmoke.${target}
           COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run-fuzzer ${CMAKE_BINARY_DIR}/fuzz/fuzz-${target}
                   ${NORVEL_FUZZ_SECONDS} ${CMAKE_BINARY_DIR}/fuzz-runs/${target} ${NORVEL_CORPUS_DIR})
  set_tests_properties(FuzzSmoke.${target} PROPERTIES TIMEOUT 900 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
