# Install rules and the Debian package.
include(${CMAKE_CURRENT_LIST_DIR}/Footprint.cmake)
include(GNUInstallDirs)

set(LUMATICK_PROGRAMS Lumatick Lumatick2 Lumatick3)
install(TARGETS ${LUMATICK_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Help pages and what they show; the programs look beside themselves and in ../share/lumatick.
file(GLOB LUMATICK_HELP_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/help/*.html ${CMAKE_SOURCE_DIR}/help/*.css
  ${CMAKE_SOURCE_DIR}/help/*.png ${CMAKE_SOURCE_DIR}/help/*.svg)
if(LUMATICK_HELP_FILES)
  install(FILES ${LUMATICK_HELP_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/lumatick)
endif()

# Desktop entries, and icons drawn at build time by the clocks' own lamp painter (saved through
# gdk-pixbuf: without it the programs still build, and the icons are left out).
foreach(program ${LUMATICK_PROGRAMS})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endforeach()
if(PIXBUF_FOUND)
  add_executable(render-icon tools/render-icon.cpp)
  target_link_libraries(render-icon PRIVATE lumatick_programs PkgConfig::PIXBUF)
  # A tool above the programs: it sees what they see.
  layer_view(render-icon ${PROGRAMS_SEE})
  set(LUMATICK_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
  set(LUMATICK_ICON_FILES)
  foreach(program ${LUMATICK_PROGRAMS})
    string(TOLOWER ${program} icon)
    set(outputs)
    foreach(side 16 32 48 64 128)
      list(APPEND outputs ${LUMATICK_ICON_DIR}/${side}x${side}/apps/${icon}.png)
    endforeach()
    add_custom_command(OUTPUT ${outputs}
      COMMAND render-icon ${program} ${LUMATICK_ICON_DIR}
      DEPENDS render-icon
      COMMENT "Drawing the ${program} icons")
    list(APPEND LUMATICK_ICON_FILES ${outputs})
  endforeach()
  add_custom_target(icons ALL DEPENDS ${LUMATICK_ICON_FILES})
  install(DIRECTORY ${LUMATICK_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
else()
  message(STATUS "gdk-pixbuf not found (libgdk-pixbuf-2.0-dev): the icons are not drawn")
endif()

# A manual page per program, section 1, from one roff template; gzip -n keeps the package
# reproducible.
set(LUMATICK_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(MAN_DATE "December 2026")
set(Lumatick_SUMMARY "a binary and BCD lamp clock for the X desktop")
set(Lumatick_DESCRIPTION "shows the hour in binary and the digits of the minutes and seconds in binary\-coded decimal as round lamps in a borderless, rounded window, with a digital time strip, a PM lamp and blinking colon dots.")
set(Lumatick2_SUMMARY "a binary lamp clock for the X desktop")
set(Lumatick2_DESCRIPTION "shows the hours, minutes and seconds as three binary columns of round lamps in a borderless, rounded window, with a PM lamp.")
set(Lumatick3_SUMMARY "a strip lamp clock for the X desktop")
set(Lumatick3_DESCRIPTION "shows the hours, minutes and seconds as three strips of round lamps, each in a window of its own that is dragged and placed on its own.")
set(LUMATICK_MAN_PAGES)
foreach(program ${LUMATICK_PROGRAMS})
  set(MAN_NAME ${program})
  set(MAN_SUMMARY ${${program}_SUMMARY})
  set(MAN_DESCRIPTION ${${program}_DESCRIPTION})
  set(others ${LUMATICK_PROGRAMS})
  list(REMOVE_ITEM others ${program})
  list(TRANSFORM others APPEND " (1)" OUTPUT_VARIABLE see)
  list(TRANSFORM see PREPEND ".BR ")
  list(JOIN see ",\n" MAN_SEE_ALSO)
  configure_file(${CMAKE_SOURCE_DIR}/man/program.1.in ${LUMATICK_MAN_DIR}/${program}.1 @ONLY)
  add_custom_command(OUTPUT ${LUMATICK_MAN_DIR}/${program}.1.gz
    COMMAND gzip -9nfk ${program}.1
    WORKING_DIRECTORY ${LUMATICK_MAN_DIR}
    DEPENDS ${LUMATICK_MAN_DIR}/${program}.1
    COMMENT "Compressing the ${program} manual page")
  list(APPEND LUMATICK_MAN_PAGES ${LUMATICK_MAN_DIR}/${program}.1.gz)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the package changelog")
add_custom_target(man_pages ALL DEPENDS ${LUMATICK_MAN_PAGES} ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${LUMATICK_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The package's copyright and changelog, where Debian keeps them.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumatick)

# Installs into a temporary prefix, checks the files and entries, starts an installed clock.
# Both run beside the other tests: each works in a folder of its own and finds its clock's window
# on the test run's display by the clock's process id.
if(BUILD_TESTING)
  add_test(NAME install COMMAND ${CMAKE_SOURCE_DIR}/packaging/check-install ${CMAKE_BINARY_DIR})
  set_tests_properties(install PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
  add_test(NAME package COMMAND ${CMAKE_SOURCE_DIR}/packaging/check-package ${CMAKE_BINARY_DIR})
  set_tests_properties(package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

# cpack -G DEB in the build folder: a package for Debian 12, dependencies from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumatick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumatick developers")
set(CPACK_PACKAGE_CONTACT "Lumatick developers <lumatick@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop lamp clocks for X11")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lumatick developers <lumatick@users.noreply.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libjpeg is mapped only when a JPEG background picture is loaded, so dpkg-shlibdeps cannot see
# it; the dialogs' captions are drawn in DejaVu Sans and Serif Condensed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libjpeg62-turbo, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, xdg-utils")
set(CPACK_PACKAGE_DESCRIPTION "Three small clocks that show the local time as round lamps in a borderless,
rounded window on the desktop.

Lumatick shows the hour in binary and the minutes and seconds as binary-coded
digits, with a digital time strip, a PM lamp and blinking colon dots.
Lumatick2 shows hours, minutes and seconds as three binary columns. Lumatick3
shows them as three strip windows, each placed on its own.

Lamp size and colours, the background (a colour, a picture or the desktop
behind the window), 12- or 24-hour mode and the stacking order are set in an
options window opened with the right mouse button.")
include(CPack)
