# libidn2 for the Windows cross build, as scripts/build-idn2-windows.sh makes
# it from Debian's source package: the imported target tavoru_idn2.
get_filename_component(_idn2_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(TAVORU_IDN2_PREFIX "${_idn2_root}/BUILD-idn2/install" CACHE PATH "libidn2 cross-built for Windows")
if(NOT EXISTS "${TAVORU_IDN2_PREFIX}/lib/libidn2.a" OR NOT EXISTS "${TAVORU_IDN2_PREFIX}/include/idn2.h")
  message(FATAL_ERROR "no libidn2 for Windows in ${TAVORU_IDN2_PREFIX}: run scripts/build-idn2-windows.sh first")
endif()
if(NOT TARGET tavoru_idn2)
  add_library(tavoru_idn2 STATIC IMPORTED)
  set_target_properties(tavoru_idn2 PROPERTIES
    IMPORTED_LOCATION "${TAVORU_IDN2_PREFIX}/lib/libidn2.a"
    INTERFACE_INCLUDE_DIRECTORIES "${TAVORU_IDN2_PREFIX}/include")
endif()
