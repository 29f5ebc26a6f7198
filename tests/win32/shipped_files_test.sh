#!/bin/sh
# The shipped executable carries no debug sections; its symbols sit beside it
# in tavoru.exe.debug, which its debug link names.
set -eu
objdump=x86_64-w64-mingw32-objdump
build=$1
exe="$build/tavoru.exe"
if "$objdump" -h "$exe" | grep -q '\.debug_'; then
  echo "$exe carries debug sections" >&2
  exit 1
fi
"$objdump" -h "$build/tavoru.exe.debug" | grep -q '\.debug_info' || { echo "no symbols in tavoru.exe.debug" >&2; exit 1; }
# The link's bytes, from the hex columns of the section's dump.
link=$("$objdump" -s -j .gnu_debuglink "$exe" | sed -n 's/^ [0-9a-f]\{4,\} \(.\{35\}\).*/\1/p' | xxd -r -p | tr -d '\000')
case "$link" in
  tavoru.exe.debug*) ;;
  *) echo "$exe does not name tavoru.exe.debug" >&2; exit 1 ;;
esac
