# The service's addresses are compiled in. Each origin must be an HTTPS origin:
# scheme and host (and an optional port), no path, no trailing slash.
set(TAVORU_SERVICE_ORIGIN "https://tavoru.com.br" CACHE STRING "Origin of the Tavoru service")
set(TAVORU_ALTERNATE_ORIGIN "https://tavoru.app" CACHE STRING "Origin of the alternate deployment")
set(TAVORU_TEST_ORIGIN "https://teste.tavoru.com.br" CACHE STRING "Origin of the test deployment")
set(TAVORU_POPUP_HOSTS "accounts.google.com;.firebaseapp.com;.google.com" CACHE STRING
    "Hosts whose pop-ups open inside the app (';'-separated; a leading '.' matches sub-domains)")
set(TAVORU_TEST_HOSTING_HOSTS "" CACHE STRING
    "Test builds only: hosts treated as lying on a domain where anyone publishes pages (';'-separated)")
set(TAVORU_DEV_CERTIFICATE "" CACHE FILEPATH
    "Development builds only: a PEM certificate trusted for the hosts of the three origins")

foreach(_setting TAVORU_SERVICE_ORIGIN TAVORU_ALTERNATE_ORIGIN TAVORU_TEST_ORIGIN)
  set(_value "${${_setting}}")
  if(NOT _value MATCHES "^https://([a-z0-9]([a-z0-9-]*[a-z0-9])?)(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*(:[0-9]+)?$")
    message(FATAL_ERROR
      "${_setting} is \"${_value}\": it must be an HTTPS origin such as https://tavoru.com.br "
      "(lower-case host, optional port, no path and no trailing slash).")
  endif()
  if(CMAKE_MATCH_5)
    string(SUBSTRING "${CMAKE_MATCH_5}" 1 -1 _port)
    if(_port GREATER 65535 OR _port EQUAL 0)
      message(FATAL_ERROR "${_setting} is \"${_value}\": the port must be between 1 and 65535.")
    endif()
  endif()
endforeach()

set(TAVORU_POPUP_HOST_LIST "")
set(TAVORU_POPUP_HOST_COUNT 0)
foreach(_host IN LISTS TAVORU_POPUP_HOSTS)
  if(NOT _host MATCHES "^\\.?[a-z0-9.-]+$")
    message(FATAL_ERROR "TAVORU_POPUP_HOSTS: \"${_host}\" is not a host name or a \".domain\" suffix.")
  endif()
  string(APPEND TAVORU_POPUP_HOST_LIST "\"${_host}\", ")
  math(EXPR TAVORU_POPUP_HOST_COUNT "${TAVORU_POPUP_HOST_COUNT} + 1")
endforeach()

set(TAVORU_TEST_HOSTING_HOST_LIST "")
set(TAVORU_TEST_HOSTING_HOST_COUNT 0)
foreach(_host IN LISTS TAVORU_TEST_HOSTING_HOSTS)
  if(NOT _host MATCHES "^[a-z0-9.-]+$")
    message(FATAL_ERROR "TAVORU_TEST_HOSTING_HOSTS: \"${_host}\" is not a host name.")
  endif()
  string(APPEND TAVORU_TEST_HOSTING_HOST_LIST "\"${_host}\", ")
  math(EXPR TAVORU_TEST_HOSTING_HOST_COUNT "${TAVORU_TEST_HOSTING_HOST_COUNT} + 1")
endforeach()
