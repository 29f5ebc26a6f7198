# Installation of the Linux build (executable, desktop entry, icons, software
# centre metadata, manual page, documents) and its Debian package.
include(GNUInstallDirs)

set(TAVORU_PRODUCT_NAME "Tavoru")
set(TAVORU_APP_IDENTIFIER "app.tavoru.windows")
set(TAVORU_EXECUTABLE_NAME "tavoru")
# The backend names its windows' class after the program.
set(TAVORU_WM_CLASS "tavoru")

install(TARGETS tavoru RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS tavoru_gtk_module LIBRARY DESTINATION "${TAVORU_BACKEND_MODULE_DIR}")
# A stripped install (the package's) also drops the compilers' notes, as
# distributions' own stripping does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(_binary \"${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tavoru>\"
                    \"${TAVORU_BACKEND_MODULE_DIR}/$<TARGET_FILE_NAME:tavoru_gtk_module>\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${_binary}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# The desktop entry's Exec depends on the prefix, which is known only when
# installing: everything else is filled in now, Exec then.
set(_desktop_entry_template "${CMAKE_BINARY_DIR}/install/${TAVORU_APP_IDENTIFIER}.desktop.in")
set(TAVORU_DESKTOP_EXEC "@TAVORU_DESKTOP_EXEC@")
configure_file("${CMAKE_SOURCE_DIR}/packaging/linux/${TAVORU_APP_IDENTIFIER}.desktop.in" "${_desktop_entry_template}"
               @ONLY)
install(CODE "
  set(TAVORU_DESKTOP_ENTRY_TEMPLATE \"${_desktop_entry_template}\")
  set(TAVORU_DESKTOP_ENTRY_NAME \"${TAVORU_APP_IDENTIFIER}.desktop\")
  set(TAVORU_DESKTOP_ENTRY_STAGING \"${CMAKE_BINARY_DIR}/install/desktop-entries\")
  set(TAVORU_EXECUTABLE_NAME \"${TAVORU_EXECUTABLE_NAME}\")
  set(TAVORU_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(TAVORU_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")")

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

# Software centres list the client from its AppStream metadata.
set(_metainfo "${CMAKE_BINARY_DIR}/install/${TAVORU_APP_IDENTIFIER}.metainfo.xml")
configure_file("${CMAKE_SOURCE_DIR}/packaging/linux/${TAVORU_APP_IDENTIFIER}.metainfo.xml.in" "${_metainfo}" @ONLY)
install(FILES "${_metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The manual page and the changelog are installed compressed, as distributions
# ship them; -n keeps the gzip header free of names and times, so the package
# builds the same each time.
find_program(TAVORU_GZIP gzip REQUIRED)
set(_manual_page "${CMAKE_BINARY_DIR}/install/${TAVORU_EXECUTABLE_NAME}.1")
configure_file("${CMAKE_SOURCE_DIR}/packaging/linux/${TAVORU_EXECUTABLE_NAME}.1.in" "${_manual_page}" @ONLY)
set(_changelog "${CMAKE_SOURCE_DIR}/packaging/linux/changelog")
add_custom_command(OUTPUT "${_manual_page}.gz"
  COMMAND "${TAVORU_GZIP}" -9nkf "${_manual_page}"
  DEPENDS "${_manual_page}"
  VERBATIM)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/install/changelog.gz"
  COMMAND "${TAVORU_GZIP}" -9nc "${_changelog}" > "${CMAKE_BINARY_DIR}/install/changelog.gz"
  DEPENDS "${_changelog}")
add_custom_target(tavoru_documents ALL DEPENDS "${_manual_page}.gz" "${CMAKE_BINARY_DIR}/install/changelog.gz")
add_dependencies(tavoru tavoru_documents)
install(FILES "${_manual_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
set(_package_documents "${CMAKE_INSTALL_DATADIR}/doc/${TAVORU_EXECUTABLE_NAME}")
install(FILES "${CMAKE_BINARY_DIR}/install/changelog.gz" "${CMAKE_SOURCE_DIR}/packaging/linux/copyright"
        DESTINATION "${_package_documents}")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tavoru")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tavoru")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cliente do Tavoru para a área de trabalho")
set(CPACK_PACKAGE_DESCRIPTION "O Tavoru para a área de trabalho mostra o serviço Tavoru numa janela
própria, sem barra de endereço, e fica à mão na área de notificação. Abre
com a sessão, escondido, mostra os widgets do serviço sobre o papel de
parede e avisa com as notificações da área de trabalho.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAVORU_SERVICE_ORIGIN}/")
set(TAVORU_PACKAGE_MAINTAINER "Equipe Tavoru <contato@tavoru.com.br>" CACHE STRING
    "Maintainer field of the Debian package: a name and an address")
set(CPACK_PACKAGE_CONTACT "${TAVORU_PACKAGE_MAINTAINER}")
# The package is installed as to its real prefix, staged through DESTDIR, so
# that what is decided at install time from the prefix (the desktop entry's
# Exec) sees /usr and not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
# Library dependencies come from the linked libraries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dictionary the service's text fields are checked against; without it
# the client runs as well, unchecked.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-pt-br")
# The package carries no debugging symbols.
set(CPACK_STRIP_FILES ON)
include(CPack)
