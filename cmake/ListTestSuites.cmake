# Run as a script (cmake -P) with PROGRAM, NAME and OUTPUT: writes one
# add_test per suite the GoogleTest program lists.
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
set(content "")
foreach(line ${lines})
  string(STRIP "${line}" suite)
  string(REGEX REPLACE "\\.$" "" suite "${suite}")
  string(APPEND content
         "add_test([=[${NAME}.${suite}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
         "set_tests_properties([=[${NAME}.${suite}]=] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 600)\n")
endforeach()
file(WRITE ${OUTPUT} "${content}")
