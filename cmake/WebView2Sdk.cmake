# The Microsoft Edge WebView2 SDK: the COM interface header and the loader
# library. The NuGet package is fetched with the .NET SDK's client at
# configure time, checked against the SHA-512 below, and unpacked from the
# checked file into the build folder; nothing of it lives in the repository.
#
# Sets: TAVORU_WEBVIEW2_INCLUDE_DIR, TAVORU_WEBVIEW2_LOADER_DLL (x64),
#       TAVORU_WEBVIEW2_TARGET_RUNTIME (the runtime version the SDK was made for)

set(TAVORU_WEBVIEW2_VERSION "1.0.4314.35")
set(TAVORU_WEBVIEW2_SHA512
  "70e6a256a3f7066407327c46a59cc034cdb6b545e0c9cae2b322478c818dcc868cb26f225e3ecac7e71e620f916d8c09b734f4d3da9f7054e872f54b63e7a433")

get_filename_component(_wv2_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(TAVORU_NUGET_CACHE "${_wv2_root}/.cache/nuget" CACHE PATH
  "Folder that keeps downloaded NuGet packages between builds")

set(_wv2_name "microsoft.web.webview2")
set(_wv2_package "${TAVORU_NUGET_CACHE}/${_wv2_name}/${TAVORU_WEBVIEW2_VERSION}/${_wv2_name}.${TAVORU_WEBVIEW2_VERSION}.nupkg")
set(_wv2_unpacked "${CMAKE_BINARY_DIR}/webview2-sdk/${TAVORU_WEBVIEW2_VERSION}")

function(_tavoru_webview2_check out_ok)
  set(${out_ok} FALSE PARENT_SCOPE)
  if(EXISTS "${_wv2_package}")
    file(SHA512 "${_wv2_package}" _actual)
    if(_actual STREQUAL TAVORU_WEBVIEW2_SHA512)
      set(${out_ok} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

_tavoru_webview2_check(_wv2_ok)
if(NOT _wv2_ok)
  find_program(TAVORU_DOTNET dotnet)
  if(NOT TAVORU_DOTNET)
    message(FATAL_ERROR "The WebView2 SDK package is fetched with the .NET SDK: put `dotnet` on PATH")
  endif()
  # A copy that failed the check is never used again.
  file(REMOVE_RECURSE "${TAVORU_NUGET_CACHE}/${_wv2_name}/${TAVORU_WEBVIEW2_VERSION}")
  set(_wv2_project_dir "${CMAKE_BINARY_DIR}/webview2-sdk/download")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/webview2/sdk-download.csproj"
    "${_wv2_project_dir}/sdk-download.csproj" @ONLY)
  message(STATUS "Fetching Microsoft.Web.WebView2 ${TAVORU_WEBVIEW2_VERSION}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env DOTNET_NOLOGO=1 DOTNET_CLI_TELEMETRY_OPTOUT=1
            DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
            "${TAVORU_DOTNET}" restore "${_wv2_project_dir}/sdk-download.csproj"
            --packages "${TAVORU_NUGET_CACHE}" --nologo --verbosity quiet
    RESULT_VARIABLE _wv2_restore
    OUTPUT_VARIABLE _wv2_output ERROR_VARIABLE _wv2_output)
  if(NOT _wv2_restore EQUAL 0)
    message(FATAL_ERROR "dotnet restore of Microsoft.Web.WebView2 ${TAVORU_WEBVIEW2_VERSION} failed:\n${_wv2_output}")
  endif()
  _tavoru_webview2_check(_wv2_ok)
  if(NOT _wv2_ok)
    file(REMOVE_RECURSE "${TAVORU_NUGET_CACHE}/${_wv2_name}/${TAVORU_WEBVIEW2_VERSION}")
    message(FATAL_ERROR "Microsoft.Web.WebView2 ${TAVORU_WEBVIEW2_VERSION}: the package's SHA-512 is not the one "
                        "in cmake/WebView2Sdk.cmake; the download was removed")
  endif()
endif()

# Only the checked package is read: the folder NuGet unpacked beside it is not.
set(_wv2_stamp "${_wv2_unpacked}/.sha512")
set(_wv2_stamp_value "")
if(EXISTS "${_wv2_stamp}")
  file(READ "${_wv2_stamp}" _wv2_stamp_value)
endif()
if(NOT _wv2_stamp_value STREQUAL TAVORU_WEBVIEW2_SHA512)
  file(REMOVE_RECURSE "${_wv2_unpacked}")
  file(MAKE_DIRECTORY "${_wv2_unpacked}")
  file(ARCHIVE_EXTRACT INPUT "${_wv2_package}" DESTINATION "${_wv2_unpacked}"
    PATTERNS "build/native/include/*" "build/native/x64/WebView2Loader.dll" "LICENSE.txt" "NOTICE.txt")
  file(WRITE "${_wv2_stamp}" "${TAVORU_WEBVIEW2_SHA512}")
endif()

set(TAVORU_WEBVIEW2_INCLUDE_DIR "${_wv2_unpacked}/build/native/include")
set(TAVORU_WEBVIEW2_LOADER_DLL "${_wv2_unpacked}/build/native/x64/WebView2Loader.dll")
foreach(_wv2_file "${TAVORU_WEBVIEW2_INCLUDE_DIR}/WebView2.h" "${TAVORU_WEBVIEW2_LOADER_DLL}")
  if(NOT EXISTS "${_wv2_file}")
    message(FATAL_ERROR "Microsoft.Web.WebView2 ${TAVORU_WEBVIEW2_VERSION} lacks ${_wv2_file}")
  endif()
endforeach()

# The runtime version the SDK's interfaces were made for, read (not
# included: that header needs WRL) from the SDK's options header.
file(STRINGS "${TAVORU_WEBVIEW2_INCLUDE_DIR}/WebView2EnvironmentOptions.h" _wv2_target_line
  REGEX "#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION L\"[0-9.]+\"")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+" TAVORU_WEBVIEW2_TARGET_RUNTIME "${_wv2_target_line}")
if(NOT TAVORU_WEBVIEW2_TARGET_RUNTIME)
  message(FATAL_ERROR "cannot read the target runtime version of the WebView2 SDK")
endif()
# Seen by every folder of the build (the tests generate doubles from the header).
set(TAVORU_WEBVIEW2_INCLUDE_DIR "${TAVORU_WEBVIEW2_INCLUDE_DIR}" CACHE INTERNAL "")
set(TAVORU_WEBVIEW2_LOADER_DLL "${TAVORU_WEBVIEW2_LOADER_DLL}" CACHE INTERNAL "")
