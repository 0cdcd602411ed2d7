# SPDX-License-Identifier: GPL-3.0-or-later
# norvel_layer(<target> FOLDERS <folder>... [EXCLUDE <folder>...] [DEPENDS <layer>...]
#              [LIBS <lib>...] [PRIVATE_LIBS <lib>...])
# An object library of every source under the folders but the excluded ones,
# linked into NorvelKit.
# The first layer made also builds the precompiled Qt header the others reuse.
set(NORVEL_LAYERS "")

function(norvel_layer name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;DEPENDS;LIBS;PRIVATE_LIBS" ${ARGN})
  set(patterns "")
  foreach(folder ${ARG_FOLDERS})
    list(APPEND patterns ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(layer ${ARG_DEPENDS})
    if(TARGET ${layer})
      target_link_libraries(${name} PUBLIC ${layer})
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  norvel_use_precompiled_qt(${name})
  # Sources compile in batches: each file alone spends most of its time on the same headers.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  set(NORVEL_LAYERS ${NORVEL_LAYERS} ${name} PARENT_SCOPE)
endfunction()

# The Qt headers nearly every file includes, compiled once.
function(norvel_use_precompiled_qt target)
  if(TARGET NorvelPlatform AND NOT target STREQUAL NorvelPlatform)
    target_precompile_headers(${target} REUSE_FROM NorvelPlatform)
  else()
    target_precompile_headers(${target} PRIVATE
      <QString> <QStringView> <QStringList> <QHash> <QList> <QObject> <QPointer>
      <QByteArray> <QRectF> <QPainter> <QFont> <QWidget> <QRegularExpression>
      <memory> <optional> <vector> <functional> <algorithm>)
  endif()
endfunction()
