# SPDX-License-Identifier: GPL-3.0-or-later
# The sandbox's tests: its library, the test modules compiled with wat2wasm,
# and the official WebAssembly test suite converted with wast2json, all at build time.
# Included from tests/CMakeLists.txt, so the current source folder is tests/.
target_link_libraries(PluginRunnerTests PRIVATE wasmbox)

# wabt's own text reader, for the suite's modules that come as text; C++17,
# like the sandbox, since wabt's headers do not compile as C++20.
find_package(wabt CONFIG REQUIRED)
add_library(wasm-text-reader STATIC ${CMAKE_CURRENT_SOURCE_DIR}/support/WatText.cpp)
set_target_properties(wasm-text-reader PROPERTIES AUTOMOC OFF CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
target_include_directories(wasm-text-reader PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(wasm-text-reader PRIVATE wabt::wabt)
target_link_libraries(PluginRunnerTests PRIVATE wasm-text-reader)

find_program(NORVEL_WAT2WASM wat2wasm REQUIRED)
find_program(NORVEL_WAST2JSON wast2json REQUIRED)

set(wasm_module_dir ${CMAKE_CURRENT_BINARY_DIR}/wasm-modules)
file(GLOB wasm_module_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/PluginRunner/wasmbox/modules/*.wat)
set(wasm_modules "")
foreach(source ${wasm_module_sources})
  get_filename_component(stem ${source} NAME_WE)
  set(output ${wasm_module_dir}/${stem}.wasm)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${wasm_module_dir}
    COMMAND ${NORVEL_WAT2WASM} --enable-tail-call --enable-extended-const --enable-multi-memory ${source} -o ${output}
    DEPENDS ${source} VERBATIM)
  list(APPEND wasm_modules ${output})
endforeach()
add_custom_target(wasmbox-test-modules DEPENDS ${wasm_modules})
add_dependencies(PluginRunnerTests wasmbox-test-modules)
target_compile_definitions(PluginRunnerTests PRIVATE NORVEL_WASM_MODULES="${wasm_module_dir}")

# The official WebAssembly test suite, beside the repository like the corpus; the test
# skips, naming the folder, when it is not there.
set(NORVEL_WASM_TESTSUITE "${CMAKE_SOURCE_DIR}/../shared/wasm-testsuite" CACHE PATH "Folder of the official WebAssembly test suite's .wast files")
get_filename_component(NORVEL_WASM_TESTSUITE "${NORVEL_WASM_TESTSUITE}" ABSOLUTE)
set(wast_output_dir ${CMAKE_CURRENT_BINARY_DIR}/wasm-testsuite)
target_compile_definitions(PluginRunnerTests PRIVATE NORVEL_WASM_TESTSUITE="${NORVEL_WASM_TESTSUITE}"
  NORVEL_WASM_TESTSUITE_JSON="${wast_output_dir}"
  NORVEL_WASM_EXPECTED_DIFFERENCES="${CMAKE_CURRENT_SOURCE_DIR}/PluginRunner/wasmbox/suite-differences.txt")
if(EXISTS ${NORVEL_WASM_TESTSUITE})
  file(GLOB_RECURSE wast_sources CONFIGURE_DEPENDS RELATIVE ${NORVEL_WASM_TESTSUITE} ${NORVEL_WASM_TESTSUITE}/*.wast)
  set(wast_outputs "")
  foreach(wast ${wast_sources})
    # core/x.wast → x.json; proposals/<name>/x.wast → <name>/x.json
    string(REGEX REPLACE "^proposals/" "" relative ${wast})
    string(REGEX REPLACE "\\.wast$" ".json" relative ${relative})
    get_filename_component(folder ${wast_output_dir}/${relative} DIRECTORY)
    set(flags --enable-tail-call --enable-extended-const)
    if(wast MATCHES "^proposals/multi-memory/")
      list(APPEND flags --enable-multi-memory)
    endif()
    add_custom_command(OUTPUT ${wast_output_dir}/${relative}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${NORVEL_WAST2JSON} ${flags} ${NORVEL_WASM_TESTSUITE}/${wast} -o ${wast_output_dir}/${relative}
      DEPENDS ${NORVEL_WASM_TESTSUITE}/${wast} VERBATIM)
    list(APPEND wast_outputs ${wast_output_dir}/${relative})
  endforeach()
  add_custom_target(wasmbox-official-suite DEPENDS ${wast_outputs})
  add_dependencies(PluginRunnerTests wasmbox-official-suite)
endif()

# The host over the sandbox brings its own test steps.
include(PluginRunner/wasmhost/Tests.cmake)
