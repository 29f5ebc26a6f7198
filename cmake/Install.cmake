# Installation of the Linux build (executable, desktop entry, icons) and its
# Debian package.
include(GNUInstallDirs)

set(TAVORU_PRODUCT_NAME "Tavoru")
set(TAVORU_APP_IDENTIFIER "app.tavoru.windows")
set(TAVORU_EXECUTABLE_NAME "tavoru")
# The backend names its windows' class after the program.
set(TAVORU_WM_CLASS "tavoru")

install(TARGETS tavoru RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS tavoru_gtk_module LIBRARY DESTINATION "${TAVORU_BACKEND_MODULE_DIR}")

set(_desktop_entry "${CMAKE_BINARY_DIR}/install/${TAVORU_APP_IDENTIFIER}.desktop")
configure_file("${CMAKE_SOURCE_DIR}/platform/gtk/${TAVORU_APP_IDENTIFIER}.desktop.in" "${_desktop_entry}" @ONLY)
install(FILES "${_desktop_entry}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# Bitmap icons for the theme's fixed sizes, rendered from the vector icon.
find_program(TAVORU_RSVG_CONVERT rsvg-convert REQUIRED)
set(_icon_svg "${CMAKE_SOURCE_DIR}/assets/icon.svg")
set(_icon_files "")
foreach(_size 16 22 24 32 48 64 128 256)
  set(_png "${CMAKE_BINARY_DIR}/install/icons/${_size}/${TAVORU_APP_IDENTIFIER}.png")
  add_custom_command(OUTPUT "${_png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/install/icons/${_size}"
    COMMAND "${TAVORU_RSVG_CONVERT}" -w ${_size} -h ${_size} -f png -o "${_png}" "${_icon_svg}"
    DEPENDS "${_icon_svg}"
    VERBATIM)
  list(APPEND _icon_files "${_png}")
  install(FILES "${_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps")
endforeach()
add_custom_target(tavoru_icons ALL DEPENDS ${_icon_files})
# Whoever builds only the executable can still install.
add_dependencies(tavoru tavoru_icons)
install(FILES "${_icon_svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${TAVORU_APP_IDENTIFIER}.svg")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tavoru")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tavoru")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cliente do Tavoru para a área de trabalho")
set(TAVORU_PACKAGE_MAINTAINER "Tavoru" CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${TAVORU_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
# Library dependencies come from the linked libraries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
