# SPDX-License-Identifier: GPL-3.0-or-later
# How Norvel is installed and packaged: the programs find NorvelKit from any
# prefix, the desktop entry, AppStream file and icons are named by the
# application identifier, and `cpack` (`make package`) makes a Debian package.
# Included at the end of the top CMakeLists.txt, after every program target.

# The libraries are private to the programs: in a folder of their own under
# the library folder, which the programs' run path names relative to their
# own folder (any prefix works), and which the dynamic linker's cache never
# lists; lib/<multiarch triplet>/norvel from any prefix, as Debian lays
# out a package's private libraries. The build tree keeps its own run path.
set(NORVEL_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
if(CMAKE_INSTALL_LIBDIR STREQUAL "lib" AND CMAKE_LIBRARY_ARCHITECTURE)
  set(NORVEL_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/norvel)
else()
  set(NORVEL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/norvel)
endif()
foreach(program norvel norvel-thumbnailer)
  set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${NORVEL_PRIVATE_LIBDIR}")
endforeach()

install(TARGETS norvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Libraries are read, not run: no execute bits, as Debian ships them.
install(TARGETS NorvelKit NorvelWebEngine LIBRARY DESTINATION ${NORVEL_PRIVATE_LIBDIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The manual pages and the change log, compressed as distributions ship
# them (no time stamp, so that the same source makes the same file).
set(norvel_compressed "")
foreach(file norvel.1 norvel-thumbnailer.1 changelog)
  configure_file(packaging/${file} ${NORVEL_PACKAGING_DIR}/${file} @ONLY)
  add_custom_command(
    OUTPUT ${NORVEL_PACKAGING_DIR}/${file}.gz
    COMMAND gzip -9nfk ${NORVEL_PACKAGING_DIR}/${file}
    DEPENDS ${NORVEL_PACKAGING_DIR}/${file}
    VERBATIM)
  list(APPEND norvel_compressed ${NORVEL_PACKAGING_DIR}/${file}.gz)
endforeach()
add_custom_target(norvel-compressed-documents ALL DEPENDS ${norvel_compressed})
install(FILES ${NORVEL_PACKAGING_DIR}/norvel.1.gz ${NORVEL_PACKAGING_DIR}/norvel-thumbnailer.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file naming every bundled component and its licence, with
# the change log, where Debian keeps a package's.
install(FILES packaging/copyright ${NORVEL_PACKAGING_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/norvel)

# The desktop entry and the AppStream file, named by the identifier.
configure_file(packaging/norvel.desktop.in ${NORVEL_PACKAGING_DIR}/${NORVEL_APP_IDENTIFIER}.desktop @ONLY)
configure_file(packaging/norvel.metainfo.xml.in ${NORVEL_PACKAGING_DIR}/${NORVEL_APP_IDENTIFIER}.metainfo.xml @ONLY)
install(FILES ${NORVEL_PACKAGING_DIR}/${NORVEL_APP_IDENTIFIER}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${NORVEL_PACKAGING_DIR}/${NORVEL_APP_IDENTIFIER}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the SVG for every size, and PNGs drawn from it at the sizes
# desktops ask the icon theme for.
set(NORVEL_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/App/norvel.svg)
install(FILES ${NORVEL_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${NORVEL_APP_IDENTIFIER}.svg)
add_executable(norvel-icon-png tools/norvel-icon-png.cpp)
target_link_libraries(norvel-icon-png PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(norvel-icon-png PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(icon_arguments "")
set(icon_files "")
foreach(size 16 24 32 48 64 128 256)
  set(png ${NORVEL_PACKAGING_DIR}/icons/${size}/${NORVEL_APP_IDENTIFIER}.png)
  list(APPEND icon_arguments ${size} ${png})
  list(APPEND icon_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
foreach(png ${icon_files})
  get_filename_component(folder ${png} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND norvel-icon-png ${NORVEL_ICON_SVG} ${icon_arguments}
  DEPENDS norvel-icon-png ${NORVEL_ICON_SVG}
  VERBATIM)
add_custom_target(norvel-icons ALL DEPENDS ${icon_files})

# The Debian package: `make package`. Its library dependencies come from
# dpkg-shlibdeps; what the program loads without linking it is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvel)
set(CPACK_PACKAGE_VENDOR "Norvel")
set(CPACK_PACKAGE_CONTACT "Norvel developers <developers@norvel.app>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://norvel.app/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Markdown editor for notes kept as plain files in folders")
set(CPACK_PACKAGE_DESCRIPTION "Norvel edits plain Markdown files in place, one document per window or a whole
folder as a workspace with a file sidebar, tabs, quick open, wiki links,
backlinks and search across the folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
# The debug information goes to norvel-dbgsym (a .ddeb beside the package),
# which CPack splits off as it strips the binaries (so they are not stripped
# before: CPack splits only binaries that are not) and
# cmake/DebugPackage.cmake then mends: line tables from a Release build, all
# of it from RelWithDebInfo or a distribution's own -g flags.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebugPackage.cmake)
set(CPACK_NORVEL_FIX_DEBUG_PACKAGE ${CMAKE_SOURCE_DIR}/scripts/fix-debug-package)
# What the program loads without linking it: Qt's extra image formats and
# DejaVu's italic and bold faces, which the editor's emphasis draws
# (fonts-dejavu-core has none). Qt WebEngine's helper process
# (libqt6webenginecore6-bin, for PDF export) comes with the web engine
# module's library dependencies.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, fonts-dejavu-extra")
# Without these only one feature is lost, and the program says which is
# missing: spelling (a Hunspell dictionary), text recognition (Tesseract's
# language data), Chinese and Japanese text (a CJK font), Wayland sessions
# (X11 through XWayland otherwise), and opening links (xdg-utils).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "hunspell-en-us | hunspell-dictionary, tesseract-ocr-eng, tesseract-ocr-chi-sim, tesseract-ocr-jpn, fonts-noto-cjk | fonts-wqy-microhei, qt6-wayland, xdg-utils")
include(CPack)
