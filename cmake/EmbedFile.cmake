# Script mode: writes OUTPUT, a C++ source whose function SYMBOL (declared in
# HEADER, namespace tavoru::assets) returns the bytes of INPUT unchanged.
#   cmake -DINPUT=... -DOUTPUT=... -DHEADER=... -DSYMBOL=... -P EmbedFile.cmake
file(READ "${INPUT}" _hex HEX)
string(LENGTH "${_hex}" _hex_length)
if(_hex_length EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty: there is nothing to embed.")
endif()
# Sixteen bytes a line keeps the generated file readable.
set(_bytes "")
set(_offset 0)
while(_offset LESS _hex_length)
  string(SUBSTRING "${_hex}" ${_offset} 32 _line)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," _line "${_line}")
  string(APPEND _bytes "    ${_line}\n")
  math(EXPR _offset "${_offset} + 32")
endwhile()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; edit that file instead.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace tavoru::assets {\n\n"
  "namespace {\n"
  "constexpr char kBytes[] = {\n${_bytes}};\n"
  "}  // namespace\n\n"
  "std::string_view ${SYMBOL}() { return {kBytes, sizeof kBytes}; }\n\n"
  "}  // namespace tavoru::assets\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
