#!/usr/bin/env bash
# The Linux package as distributions check it: a Release build free of
# compiler warnings, its Debian package through lintian, the AppStream
# metadata, the desktop entry and the manual page through their validators.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/BUILD-package"

"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVORU_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS=-Werror \
  -DCMAKE_C_FLAGS=-Werror >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/*.deb)

echo "-- lintian"
# Every tag, warnings and pedantic ones included, fails the check.
tags=$(lintian --no-tag-display-limit --display-info --display-experimental --pedantic "$package" 2>&1 | grep -E '^[EWIPX]:' || true)
if [ -n "$tags" ]; then
  echo "$tags" >&2
  exit 1
fi

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$package" "$contents"
identifier=app.tavoru.windows
version=$(sed -n 's/^project(tavoru VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

echo "-- appstreamcli"
appstreamcli validate --no-net --pedantic "$contents/usr/share/metainfo/$identifier.metainfo.xml"
grep -q "<release version=\"$version\"" "$contents/usr/share/metainfo/$identifier.metainfo.xml" || {
  echo "the metainfo file names no release $version" >&2; exit 1; }

# The listing's screenshots are served from the service under the names of
# the images kept in docs/screenshots/; a name without its image is a broken
# picture in every software centre.
for shot in $(grep -o 'capturas/linux/[^<]*\.png' "$contents/usr/share/metainfo/$identifier.metainfo.xml"); do
  [ -f "$root/docs/screenshots/$(basename "$shot")" ] || {
    echo "the metainfo file shows $shot, which docs/screenshots/ does not hold" >&2; exit 1; }
done

echo "-- desktop-file-validate"
desktop-file-validate "$contents/usr/share/applications/$identifier.desktop"

echo "-- manual page"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$contents/usr/share/man/man1/tavoru.1.gz" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi
for option in --minimizado widget.txt posicao.txt autostart.txt zoom.txt; do
  zcat "$contents/usr/share/man/man1/tavoru.1.gz" | sed 's/\\-/-/g' | grep -q -- "$option" || {
    echo "the manual page does not mention $option" >&2; exit 1; }
done

echo "-- changelog"
zcat "$contents/usr/share/doc/tavoru/changelog.gz" | head -n 1 | grep -q "^tavoru ($version) " || {
  echo "the changelog's newest entry is not $version" >&2; exit 1; }
echo "package checks passed: $(basename "$package")"
