# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the runner's dynamic section names a Qt library or NorvelKit.
execute_process(COMMAND readelf -d ${RUNNER} OUTPUT_VARIABLE section RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf -d ${RUNNER} failed")
endif()
if(section MATCHES "libQt|NorvelKit")
  message(FATAL_ERROR "norvel-plugin-runner links Qt or NorvelKit:\n${section}")
endif()
