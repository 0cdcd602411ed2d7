# norvel_lone_headers(<target> FLAGS_FROM <target> FOLDERS <folder>...)
# Checks that every header under the folders compiles on its own: each is
# included by a generated one-line source that is compiled syntax-only,
# without the precompiled header, with the include paths and definitions of
# the FLAGS_FROM target. A stamp per header records the check; the header's
# own includes are tracked, so an edit checks again only what it touches.
# The flags go to a response file, which the fixture tests use as well.
function(norvel_lone_headers name)
  cmake_parse_arguments(ARG "" "FLAGS_FROM" "FOLDERS" ${ARGN})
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
       "${CMAKE_CXX20_STANDARD_COMPILE_OPTION}\n${CMAKE_CXX_COMPILE_OPTIONS_PIC}\n-fsyntax-only\n\
\"-I$<JOIN:${includes},\"\n\"-I>\"\n\
$<$<BOOL:${definitions}>:\"-D$<JOIN:${definitions},\"\n\"-D>\"\n>")
  set(NORVEL_LONE_HEADER_FLAGS ${flags} PARENT_SCOPE)

  set(patterns "")
  foreach(folder ${ARG_FOLDERS})
    list(APPEND patterns ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${patterns})
  list(SORT headers)
  set(stamps "")
  foreach(header ${headers})
    norvel_lone_header_source(${header} ${dir}/${header} source)
    set(stamp ${dir}/${header}.stamp)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_CXX_COMPILER} @${flags} -MD -MF ${stamp}.d -MT ${stamp} ${source}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${source} ${flags}
      DEPFILE ${stamp}.d
      COMMENT "Compiling ${header} on its own"
      VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  add_custom_target(${name} DEPENDS ${stamps})
endfunction()

# Writes `<base>.cpp`, a source that includes only `header` (a path from the
# source folder), and names it in `out`.
function(norvel_lone_header_source header base out)
  file(GENERATE OUTPUT ${base}.cpp CONTENT "#include \"${header}\"\n")
  set(${out} ${base}.cpp PARENT_SCOPE)
endfunction()
