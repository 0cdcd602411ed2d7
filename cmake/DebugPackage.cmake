# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack once it has written the packages, before it copies them out
# (CPACK_POST_BUILD_SCRIPTS): mends each -dbgsym package
# (scripts/fix-debug-package says how).
foreach(package ${CPACK_PACKAGE_FILES})
  if(package MATCHES "-dbgsym_[^/]*\\.ddeb$")
    execute_process(COMMAND "${CPACK_NORVEL_FIX_DEBUG_PACKAGE}" "${package}" "${CPACK_PACKAGE_NAME}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "fix-debug-package failed on ${package}")
    endif()
  endif()
endforeach()
