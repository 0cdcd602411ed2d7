# SPDX-License-Identifier: GPL-3.0-or-later
# norvel_lone_headers(<target> FLAGS_FROM <target> FOLDERS <folder>...)
# Checks that every header under the folders compiles on its own: each is
# included by a generated one-line source that is compiled syntax-only by
# scripts/compile-lone-header, without the project's precompiled header, with
# the include paths and definitions of the FLAGS_FROM target. A stamp per
# header records the check; the header's own includes are tracked, so an edit
# checks again only what it touches. The flags go to a response file, which
# the fixture tests use as well.
#
# Most of a lone header's time is the same few library headers, so three
# sets are precompiled once: the standard headers that QString brings, then
# <QObject>, then <QWidget> (each with everything it includes). The script
# uses the largest set whose every file the header includes by itself, so a
# precompiled set never stands in for a missing include.
#
# Clang compiles the check where it is installed: it reads only what a
# source uses from a precompiled set (with the set's templates instantiated
# once when it is made), where GCC loads the whole set for every header, and
# both read the same standard library and Qt headers.
function(norvel_lone_headers name)
  cmake_parse_arguments(ARG "" "FLAGS_FROM" "FOLDERS" ${ARGN})
  find_program(NORVEL_LONE_HEADER_CXX NAMES clang++-14 clang++ DOC "The compiler of the lone-header check")
  set(cxx ${CMAKE_CXX_COMPILER})
  set(pch_options "")
  if(NORVEL_LONE_HEADER_CXX)
    set(cxx ${NORVEL_LONE_HEADER_CXX})
    set(pch_options -fpch-instantiate-templates)
  endif()
  set(NORVEL_LONE_HEADER_PCH_COMMAND ${cxx} ${pch_options})
  set(dir ${CMAKE_BINARY_DIR}/lone-headers)
  set(flags ${dir}/flags.rsp)
  # The compiler's own include folders stay last, where it keeps them.
  set(implicit "")
  foreach(folder ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    string(REPLACE "." "\\." folder "${folder}")
    string(REPLACE "+" "\\+" folder "${folder}")
    list(APPEND implicit "^${folder}$")
  endforeach()
  list(JOIN implicit "|" implicit)
  set(includes "$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${ARG_FLAGS_FROM},INCLUDE_DIRECTORIES>>")
  if(implicit)
    set(includes "$<FILTER:${includes},EXCLUDE,${implicit}>")
  endif()
  set(definitions "$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${ARG_FLAGS_FROM},COMPILE_DEFINITIONS>>")
  file(GENERATE OUTPUT ${flags} CONTENT
       "${CMAKE_CXX20_STANDARD_COMPILE_OPTION}\n${CMAKE_CXX_COMPILE_OPTIONS_PIC}\n\
\"-I$<JOIN:${includes},\"\n\"-I>\"\n\
$<$<BOOL:${definitions}>:\"-D$<JOIN:${definitions},\"\n\"-D>\"\n>")
  norvel_lone_header_std_pch(${dir}/std/lone-std.h ${flags})
  norvel_lone_header_pch(${dir}/qobject/lone-qobject.h "#include <QObject>\n" ${flags} QObject)
  norvel_lone_header_pch(${dir}/qwidget/lone-qwidget.h "#include <QWidget>\n" ${flags} QWidget)
  # Largest first: the script takes the first set the header fully includes.
  set(pchs ${dir}/qwidget/lone-qwidget.h ${dir}/qobject/lone-qobject.h ${dir}/std/lone-std.h)
  list(JOIN pchs ":" pch)
  set(pch_files ${pchs})
  list(TRANSFORM pch_files APPEND .gch)
  set(compile ${CMAKE_SOURCE_DIR}/scripts/compile-lone-header ${cxx} ${flags} ${pch})
  set(NORVEL_LONE_HEADER_COMPILE ${compile} PARENT_SCOPE)

  set(patterns "")
  foreach(folder ${ARG_FOLDERS})
    list(APPEND patterns ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${patterns})
  list(SORT headers)
  # With clang-scan-deps, a folder's includes are found in one run
  # (scripts/scan-lone-headers), which writes each header's depfile and
  # precompiled set; without it, each header preprocesses on its own.
  set(scan "")
  if(NORVEL_LONE_HEADER_CXX)
    get_filename_component(clang_dir ${NORVEL_LONE_HEADER_CXX} DIRECTORY)
    find_program(NORVEL_LONE_HEADER_SCAN NAMES clang-scan-deps-14 clang-scan-deps HINTS ${clang_dir}
                 DOC "Finds the includes of the lone-header check")
    set(scan ${NORVEL_LONE_HEADER_SCAN})
  endif()
  set(NORVEL_LONE_HEADER_SCAN_COMMAND "")
  if(scan)
    set(NORVEL_LONE_HEADER_SCAN_COMMAND ${CMAKE_SOURCE_DIR}/scripts/scan-lone-headers ${scan} ${cxx} ${flags} ${pch}
        PARENT_SCOPE)
  endif()
  set(folders "")
  foreach(header ${headers})
    get_filename_component(folder ${header} DIRECTORY)
    string(MAKE_C_IDENTIFIER ${folder} key)
    list(APPEND folders ${folder})
    list(APPEND folder_headers_${key} ${header})
  endforeach()
  list(REMOVE_DUPLICATES folders)

  set(stamps "")
  foreach(folder ${folders})
    string(MAKE_C_IDENTIFIER ${folder} key)
    set(sources "")
    set(choices "")
    foreach(header ${folder_headers_${key}})
      norvel_lone_header_source(${header} ${dir}/${header} source)
      list(APPEND sources ${source})
      list(APPEND choices ${dir}/${header}.stamp.pch)
    endforeach()
    set(scanned "")
    if(scan)
      set(folder_stamp ${dir}/${folder}/scan.stamp)
      add_custom_command(
        OUTPUT ${folder_stamp} ${choices}
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/scan-lone-headers ${scan} ${cxx} ${flags} ${pch} ${folder_stamp} ${sources}
        DEPENDS ${sources} ${flags} ${pch_files} ${CMAKE_SOURCE_DIR}/scripts/scan-lone-headers
        DEPFILE ${folder_stamp}.d
        COMMENT "Finding the includes of ${folder}'s headers"
        VERBATIM)
      set(scanned --scanned)
    endif()
    foreach(header ${folder_headers_${key}})
      set(source ${dir}/${header}.cpp)
      set(stamp ${dir}/${header}.stamp)
      set(choice "")
      if(scan)
        set(choice ${stamp}.pch)
      endif()
      add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${compile} ${source} ${stamp} ${scanned}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${source} ${choice} ${flags} ${pch_files} ${CMAKE_SOURCE_DIR}/scripts/compile-lone-header
        DEPFILE ${stamp}.d
        COMMENT "Compiling ${header} on its own"
        VERBATIM)
      list(APPEND stamps ${stamp})
    endforeach()
  endforeach()
  add_custom_target(${name} DEPENDS ${stamps})
endfunction()

# Writes `<base>.cpp`, a source that includes only `header` (a path from the
# source folder), and names it in `out`.
function(norvel_lone_header_source header base out)
  file(GENERATE OUTPUT ${base}.cpp CONTENT "#include \"${header}\"\n")
  set(${out} ${base}.cpp PARENT_SCOPE)
endfunction()

# Writes `pch`, the standard headers that <QString> includes (libstdc++ 12,
# Qt 6.4), and the commands that precompile it (norvel_lone_header_pch). A
# header that lacks one of them still compiles without the precompiled form,
# only more slowly.
function(norvel_lone_header_std_pch pch flags)
  set(names algorithm array atomic bit cctype cerrno climits clocale cmath compare concepts
      cstddef cstdint cstdio cstdlib cstring cwchar cwctype exception functional
      initializer_list ios iosfwd iterator limits memory new numbers optional ostream
      stdexcept streambuf string string_view system_error tuple type_traits typeinfo
      unordered_map utility variant vector version)
  list(TRANSFORM names REPLACE "(.+)" "#include <\\1>\n")
  list(JOIN names "" content)
  norvel_lone_header_pch(${pch} "${content}" ${flags} "standard")
endfunction()

# Writes `pch` with `content` and the commands that precompile it to
# `pch`.gch and list its files in `pch`.files; `what` names it in the log.
function(norvel_lone_header_pch pch content flags what)
  file(GENERATE OUTPUT ${pch} CONTENT "${content}")
  add_custom_command(
    OUTPUT ${pch}.gch ${pch}.files
    COMMAND ${NORVEL_LONE_HEADER_PCH_COMMAND} @${flags} -x c++-header -MD -MF ${pch}.d -MT ${pch}.gch -o ${pch}.gch ${pch}
    COMMAND ${NORVEL_LONE_HEADER_PCH_COMMAND} @${flags} -x c++-header -M -MF ${pch}.files -MT ${pch}.files ${pch}
    DEPENDS ${pch} ${flags}
    DEPFILE ${pch}.d
    COMMENT "Precompiling the ${what} headers for the lone-header check"
    VERBATIM)
  # Built with everything, so the fixture tests compile as the check does.
  get_filename_component(name ${pch} NAME_WE)
  add_custom_target(norvel-${name}-pch ALL DEPENDS ${pch}.gch ${pch}.files)
endfunction()
