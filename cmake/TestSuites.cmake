# SPDX-License-Identifier: GPL-3.0-or-later
# norvel_test_suites(<target>)
# Registers one CTest entry per GoogleTest suite of the test program: after
# each build the program lists its tests, and the entries go to a file CTest
# reads. A process per suite rather than per test, because most of a short
# test's time is the start of a program linked against Qt and the kit. Each
# entry may take 600 s; a suite named in the directory property
# NORVEL_LONG_SUITES ("Suite=seconds" items) gets its own limit, and one
# named in NORVEL_CJK_FONT_SUITES sees the CJK face NORVEL_TEST_CJK_FONT
# (tests/support/TestMain.cpp).
function(norvel_test_suites target)
  get_property(long_suites DIRECTORY PROPERTY NORVEL_LONG_SUITES)
  string(REPLACE ";" "," long_suites "${long_suites}")
  get_property(cjk_suites DIRECTORY PROPERTY NORVEL_CJK_FONT_SUITES)
  string(REPLACE ";" "," cjk_suites "${cjk_suites}")
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D NAME=${target} -D OUTPUT=${listing}
            -D LONG_SUITES=${long_suites} -D CJK_SUITES=${cjk_suites} -D CJK_FONT=${NORVEL_TEST_CJK_FONT}
            -P ${NORVEL_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${listing}
    VERBATIM)
  # Before the first build there is no listing yet; CTest then says so.
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include}
       "if(EXISTS \"${listing}\")\n  include(\"${listing}\")\nelse()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

set(NORVEL_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake)
