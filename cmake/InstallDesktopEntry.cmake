# Run at install time (cmake --install, CPack): writes the desktop entry for
# the prefix being installed to, which is known only then, and installs it.
#
# Expects TAVORU_DESKTOP_ENTRY_TEMPLATE (the entry with every other value
# filled in and @TAVORU_DESKTOP_EXEC@ left open), TAVORU_DESKTOP_ENTRY_NAME,
# TAVORU_EXECUTABLE_NAME, TAVORU_INSTALL_BINDIR, TAVORU_INSTALL_DATADIR and
# TAVORU_DESKTOP_ENTRY_STAGING (a folder of the build to write it in).

# One argument of an Exec line, quoted as the Desktop Entry format asks: in
# double quotes, with '"', '`', '$' and '\' escaped by a backslash, whenever
# it holds anything beyond plain path characters; a '%' doubled, since a
# single one starts a field code. Then the key file's own escapes.
function(tavoru_exec_argument out argument)
  set(value "${argument}")
  string(REPLACE "%" "%%" value "${value}")
  string(REGEX MATCH "[^A-Za-z0-9_./+,:@=%-]" needs_quotes "${argument}")
  if(NOT needs_quotes STREQUAL "" OR argument STREQUAL "")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "`" "\\`" value "${value}")
    string(REPLACE "$" "\\$" value "${value}")
    set(value "\"${value}\"")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(tavoru_under_prefix out folder)
  if(IS_ABSOLUTE "${folder}")
    set(${out} "${folder}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

# The distribution's own prefix puts the executable on every session's PATH,
# and its package keeps the entry free of paths; any other prefix (a home
# folder's ~/.local before the next login, /opt, a test's folder) may not be
# on PATH, so the entry names the executable where it was installed.
cmake_path(SET _prefix NORMALIZE "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "(.)/$" "\\1" _prefix "${_prefix}")
if(_prefix STREQUAL "/usr")
  set(TAVORU_DESKTOP_EXEC "${TAVORU_EXECUTABLE_NAME}")
else()
  tavoru_under_prefix(_bindir "${TAVORU_INSTALL_BINDIR}")
  cmake_path(SET _executable NORMALIZE "${_bindir}/${TAVORU_EXECUTABLE_NAME}")
  tavoru_exec_argument(TAVORU_DESKTOP_EXEC "${_executable}")
endif()

file(READ "${TAVORU_DESKTOP_ENTRY_TEMPLATE}" _template)
string(CONFIGURE "${_template}" _entry @ONLY)
# Each prefix writes its own copy, so that installs side by side never meet.
string(MD5 _prefix_tag "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_staged "${TAVORU_DESKTOP_ENTRY_STAGING}/${_prefix_tag}/${TAVORU_DESKTOP_ENTRY_NAME}")
file(WRITE "${_staged}" "${_entry}")
tavoru_under_prefix(_applications "${TAVORU_INSTALL_DATADIR}/applications")
file(INSTALL DESTINATION "${_applications}" TYPE FILE FILES "${_staged}")
file(REMOVE_RECURSE "${TAVORU_DESKTOP_ENTRY_STAGING}/${_prefix_tag}")
