# SPDX-License-Identifier: GPL-3.0-or-later
# Run as a script (cmake -P) with PROGRAM, NAME and OUTPUT: writes one
# add_test per suite the GoogleTest program lists, each with a 600 s limit
# or the one LONG_SUITES gives it ("Suite=seconds", comma-separated); a
# suite CJK_SUITES names (comma-separated) is given NORVEL_TEST_CJK_FONT=CJK_FONT. A
# suite that passed with tests skipped ends with 77, which ctest counts as
# skipped (tests/support/TestMain.cpp).
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}")
endif()
# Suite lines start in the first column and end the name with a dot; test
# lines are indented and may carry parameter texts, which are not read.
string(REGEX MATCHALL "\n[^ \n][^ \n]*\\." lines "\n${listing}")
string(REPLACE "," ";" long_suites "${LONG_SUITES}")
string(REPLACE "," ";" cjk_suites "${CJK_SUITES}")
set(content "")
foreach(line ${lines})
  string(STRIP "${line}" suite)
  string(REGEX REPLACE "\\.$" "" suite "${suite}")
  set(timeout 600)
  set(environment "QT_QPA_PLATFORM=offscreen;NORVEL_TEST_SKIP_STATUS=77")
  list(FIND cjk_suites "${suite}" cjk_index)
  if(NOT cjk_index EQUAL -1)
    string(APPEND environment ";NORVEL_TEST_CJK_FONT=${CJK_FONT}")
  endif()
  foreach(item ${long_suites})
    if(item MATCHES "^${suite}=([0-9]+)$")
      set(timeout ${CMAKE_MATCH_1})
    endif()
  endforeach()
  string(APPEND content
         "add_test([=[${NAME}.${suite}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
         "set_tests_properties([=[${NAME}.${suite}]=] PROPERTIES ENVIRONMENT "
         "[=[${environment}]=] SKIP_RETURN_CODE 77 TIMEOUT ${timeout})\n")
endforeach()
file(WRITE ${OUTPUT} "${content}")
