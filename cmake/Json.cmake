# nlohmann-json is header-only. A cross build cannot search the host's
# /usr/include as a whole, so it gets an include folder holding only the
# library's headers.
add_library(tavoru_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  find_path(TAVORU_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(_json_include "${CMAKE_BINARY_DIR}/third_party/json")
  file(MAKE_DIRECTORY "${_json_include}")
  file(CREATE_LINK "${TAVORU_NLOHMANN_DIR}/nlohmann" "${_json_include}/nlohmann" SYMBOLIC)
  target_include_directories(tavoru_json SYSTEM INTERFACE "${_json_include}")
else()
  find_package(nlohmann_json 3 REQUIRED)
  target_link_libraries(tavoru_json INTERFACE nlohmann_json::nlohmann_json)
endif()
