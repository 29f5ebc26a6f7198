# Domains where anyone can publish pages: the private section of the Public
# Suffix List. On Linux the page rules ask libpsl, which reads the
# system's copy of the list as it is updated; a Windows build carries the
# section of Debian's copy (package publicsuffix) as a compiled-in table.
#
# tavoru_hosting_suffixes(<target>)
function(tavoru_hosting_suffixes target)
  if(NOT WIN32)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(TAVORU_PSL REQUIRED IMPORTED_TARGET libpsl)
    target_link_libraries(${target} PRIVATE PkgConfig::TAVORU_PSL)
    target_compile_definitions(${target} PRIVATE TAVORU_HOSTING_SUFFIXES_FROM_LIBPSL=1)
    return()
  endif()
  set(_list "/usr/share/publicsuffix/public_suffix_list.dat")
  if(NOT EXISTS "${_list}")
    message(FATAL_ERROR "no Public Suffix List at ${_list}: install Debian's publicsuffix package")
  endif()
  file(STRINGS "${_list}" _lines ENCODING UTF-8)
  set(_inside FALSE)
  set(_names "")
  set(_wildcards "")
  set(_exceptions "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "===BEGIN PRIVATE DOMAINS===")
      set(_inside TRUE)
    elseif(_line MATCHES "===END PRIVATE DOMAINS===")
      set(_inside FALSE)
    elseif(_inside AND _line MATCHES "^([!*.a-z0-9-]+)")
      # Names in other scripts reach the rules in their ASCII form, which
      # the list does not give: only ASCII rules are kept.
      set(_rule "${CMAKE_MATCH_1}")
      if(_rule MATCHES "^\\*\\.(.+)$")
        list(APPEND _wildcards "\"${CMAKE_MATCH_1}\"")
      elseif(_rule MATCHES "^!(.+)$")
        list(APPEND _exceptions "\"${CMAKE_MATCH_1}\"")
      else()
        list(APPEND _names "\"${_rule}\"")
      endif()
    endif()
  endforeach()
  foreach(_kind _names _wildcards _exceptions)
    list(REMOVE_DUPLICATES ${_kind})
    list(SORT ${_kind})
    list(LENGTH ${_kind} ${_kind}_count)
    list(JOIN ${_kind} ",\n    " ${_kind}_text)
  endforeach()
  set(_header "${CMAKE_BINARY_DIR}/generated/page_rules/page_rules/hosting_suffix_table.h")
  # Written only when it changes, so that a new configure rebuilds nothing.
  string(CONCAT _table
    "#pragma once\n// Generated from ${_list} (private section).\n#include <array>\n#include <string_view>\n"
    "namespace tavoru::page_rules {\n"
    "inline constexpr std::array<std::string_view, ${_names_count}> kHostingSuffixes = {\n    ${_names_text}};\n"
    "inline constexpr std::array<std::string_view, ${_wildcards_count}> kHostingWildcards = {\n    ${_wildcards_text}};\n"
    "inline constexpr std::array<std::string_view, ${_exceptions_count}> kHostingExceptions = {\n    ${_exceptions_text}};\n"
    "}  // namespace tavoru::page_rules\n")
  file(CONFIGURE OUTPUT "${_header}" CONTENT "${_table}" @ONLY)
  target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/generated/page_rules")
endfunction()
