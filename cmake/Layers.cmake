# Each folder of the program is a layer: its own library, which links only the
# layers below it. A layer's headers are reached through an include folder
# that holds that layer alone, so a target sees the headers of the layers it
# links and no others, and an include against the direction fails to build.

# tavoru_layer_view(<target> <folder>): puts <folder> (relative to the source
# root, e.g. "base" or "platform/gtk") on <target>'s public include path under
# its own name.
function(tavoru_layer_view target folder)
  string(REPLACE "/" "_" _view_name "${folder}")
  set(_view "${CMAKE_BINARY_DIR}/layers/${_view_name}")
  get_filename_component(_link_parent "${_view}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${_link_parent}")
  if(NOT EXISTS "${_view}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${_view}/${folder}" SYMBOLIC COPY_ON_ERROR)
  endif()
  target_include_directories(${target} PUBLIC "${_view}")
endfunction()

# tavoru_layer(<target> <folder> [LINKS <lower layers and libraries>...]):
# a static library of every source in <folder> (not its sub-folders).
function(tavoru_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 _layer "" "" "LINKS")
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  add_library(${target} STATIC ${_sources})
  tavoru_layer_view(${target} "${folder}")
  target_link_libraries(${target} PUBLIC ${_layer_LINKS})
endfunction()

# tavoru_seam(<target>): the seam, platform/api.h, alone: the backends' own
# folders beside it stay out of the program's sight.
function(tavoru_seam target)
  set(_view "${CMAKE_BINARY_DIR}/layers/platform")
  file(MAKE_DIRECTORY "${_view}/platform")
  if(NOT EXISTS "${_view}/platform/api.h")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/platform/api.h" "${_view}/platform/api.h" SYMBOLIC COPY_ON_ERROR)
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE "${_view}")
endfunction()
