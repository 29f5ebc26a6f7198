# tavoru_embed_file(<target> <input> <header> <symbol>): compiles the bytes of
# <input> into <target>, returned by tavoru::assets::<symbol>() as declared in
# <header>. The source is regenerated whenever <input> changes.
function(tavoru_embed_file target input header symbol)
  get_filename_component(_name "${input}" NAME_WE)
  set(_output "${CMAKE_BINARY_DIR}/generated/assets/${_name}_bytes.cpp")
  add_custom_command(
    OUTPUT "${_output}"
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${CMAKE_SOURCE_DIR}/${input}" "-DOUTPUT=${_output}"
            "-DHEADER=${header}" "-DSYMBOL=${symbol}" -P "${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake"
    DEPENDS "${CMAKE_SOURCE_DIR}/${input}" "${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake"
    COMMENT "Embedding ${input}"
    VERBATIM)
  target_sources(${target} PRIVATE "${_output}")
endfunction()
