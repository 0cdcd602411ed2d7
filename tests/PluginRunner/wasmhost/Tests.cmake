# SPDX-License-Identifier: GPL-3.0-or-later
# The WebAssembly host's tests: its library and its check modules, compiled
# with wat2wasm at build time (fixed-answer ones from one template). Included
# from the sandbox's Tests.cmake, so the current source folder is tests/.
target_link_libraries(PluginRunnerTests PRIVATE NorvelWasmHost)

set(wasmhost_module_dir ${CMAKE_CURRENT_BINARY_DIR}/wasmhost-modules)
set(wasmhost_generated_dir ${CMAKE_CURRENT_BINARY_DIR}/wasmhost-sources)
set(wasmhost_modules "")

# Compiles one .wat; modules that show a disabled feature are written with
# every feature on, the others with the features the host enables.
function(wasmhost_compile source)
  get_filename_component(stem ${source} NAME_WE)
  set(output ${wasmhost_module_dir}/${stem}.wasm)
  if(stem MATCHES "^disabled_")
    set(flags --enable-all)
  else()
    set(flags --enable-tail-call --enable-extended-const --enable-multi-memory)
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${wasmhost_module_dir}
    COMMAND ${NORVEL_WAT2WASM} ${flags} ${source} -o ${output}
    DEPENDS ${source} VERBATIM)
  set(wasmhost_modules ${wasmhost_modules} ${output} PARENT_SCOPE)
endfunction()

# A module whose exports answer fixed values, with the report bytes DATA
# (in the text format's string escapes) at DATA_AT.
function(wasmhost_fixed_module name)
  cmake_parse_arguments(ARG "" "PAGES;DATA_AT;DATA;PREPARE;CHECK;OFFSET" "" ${ARGN})
  set(PAGES ${ARG_PAGES})
  set(DATA_AT ${ARG_DATA_AT})
  set(DATA "${ARG_DATA}")
  set(PREPARE ${ARG_PREPARE})
  set(CHECK ${ARG_CHECK})
  set(OFFSET ${ARG_OFFSET})
  set(source ${wasmhost_generated_dir}/fixed_${name}.wat)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/PluginRunner/wasmhost/modules/check_fixed.wat.in ${source} @ONLY)
  wasmhost_compile(${source})
  set(wasmhost_modules ${wasmhost_modules} PARENT_SCOPE)
endfunction()

wasmhost_fixed_module(prepare_zero PAGES 1 DATA_AT 16 DATA "ok" PREPARE 0 CHECK 2 OFFSET 16)
wasmhost_fixed_module(prepare_negative PAGES 1 DATA_AT 16 DATA "ok" PREPARE -1 CHECK 2 OFFSET 16)
wasmhost_fixed_module(prepare_no_room PAGES 1 DATA_AT 16 DATA "ok" PREPARE 65530 CHECK 2 OFFSET 16)
wasmhost_fixed_module(prepare_near_2_31 PAGES 1 DATA_AT 16 DATA "ok" PREPARE 2147483640 CHECK 2 OFFSET 16)
foreach(answer -1 -2 -3 -4 -5 0 262145)
  wasmhost_fixed_module(check_${answer} PAGES 1 DATA_AT 16 DATA "ok" PREPARE 1024 CHECK ${answer} OFFSET 16)
endforeach()
wasmhost_fixed_module(check_262144 PAGES 5 DATA_AT 16 DATA "" PREPARE 1024 CHECK 262144 OFFSET 65536)
wasmhost_fixed_module(offset_negative PAGES 1 DATA_AT 16 DATA "ok" PREPARE 1024 CHECK 2 OFFSET -1)
wasmhost_fixed_module(offset_past_end PAGES 1 DATA_AT 65533 DATA "abc" PREPARE 1024 CHECK 4 OFFSET 65533)
wasmhost_fixed_module(offset_at_end PAGES 1 DATA_AT 65532 DATA "abcd" PREPARE 1024 CHECK 4 OFFSET 65532)
wasmhost_fixed_module(report_not_utf8 PAGES 1 DATA_AT 16 DATA "\\ff\\fe" PREPARE 1024 CHECK 2 OFFSET 16)
wasmhost_fixed_module(report_overlong PAGES 1 DATA_AT 16 DATA "\\c0\\af" PREPARE 1024 CHECK 2 OFFSET 16)
wasmhost_fixed_module(report_utf8 PAGES 1 DATA_AT 16 DATA "Grüße 😀" PREPARE 1024 CHECK 12 OFFSET 16)

file(GLOB wasmhost_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/PluginRunner/wasmhost/modules/*.wat)
foreach(source ${wasmhost_sources})
  wasmhost_compile(${source})
endforeach()
add_custom_target(wasmhost-test-modules DEPENDS ${wasmhost_modules})
add_dependencies(PluginRunnerTests wasmhost-test-modules)
target_compile_definitions(PluginRunnerTests PRIVATE NORVEL_WASMHOST_MODULES="${wasmhost_module_dir}")
