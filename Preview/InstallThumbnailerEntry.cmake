# SPDX-License-Identifier: GPL-3.0-or-later
# Writes share/thumbnailers/norvel.thumbnailer at install time, naming the
# installed norvel-thumbnailer by its absolute path under the prefix in use.
if(IS_ABSOLUTE "${NORVEL_THUMBNAILER_BINDIR}")
  set(NORVEL_THUMBNAILER_PROGRAM "${NORVEL_THUMBNAILER_BINDIR}/norvel-thumbnailer")
else()
  set(NORVEL_THUMBNAILER_PROGRAM "${CMAKE_INSTALL_PREFIX}/${NORVEL_THUMBNAILER_BINDIR}/norvel-thumbnailer")
endif()
set(installed "${CMAKE_INSTALL_PREFIX}/${NORVEL_THUMBNAILER_DATADIR}/thumbnailers/norvel.thumbnailer")
set(entry "$ENV{DESTDIR}${installed}")
message(STATUS "Installing: ${entry}")
configure_file("${NORVEL_THUMBNAILER_ENTRY_TEMPLATE}" "${entry}" @ONLY)
# Listed with the other installed files, for `make uninstall`.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
