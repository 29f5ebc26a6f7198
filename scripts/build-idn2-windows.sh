#!/usr/bin/env bash
# Cross-builds libidn2 for the Windows client from Debian's source package of
# the version the Linux build links (it carries its own copy of the Unicode
# routines it needs) into BUILD-idn2/install/: libidn2.a and idn2.h. Prints
# the install prefix. Debian's source index is added beside its binary one
# when the machine lacks it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work="$root/BUILD-idn2"
prefix="$work/install"
if [ -f "$prefix/lib/libidn2.a" ] && [ -f "$prefix/include/idn2.h" ]; then
  echo "$prefix"
  exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
sources=/etc/apt/sources.list.d/debian-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src ' /etc/apt/sources.list; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
    "$codename" /usr/share/keyrings/debian-archive-keyring.gpg | "${sudo[@]}" tee "$sources" >/dev/null
  "${sudo[@]}" apt-get update -qq
fi

mkdir -p "$work"
cd "$work"
rm -rf source && mkdir source
if ! (cd source && apt-get source --download-only -qq libidn2 >/dev/null 2>&1); then
  echo "could not fetch Debian's source package of libidn2 (apt-get source libidn2)" >&2
  exit 1
fi
tarball=$(ls source/libidn2_*.orig.tar.gz)
tar -xzf "$tarball" -C source
log="$work/build.log"
build() {
  cd source/libidn2-*/
  ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --disable-shared --enable-static --disable-nls \
    --disable-doc --without-libiconv-prefix --without-libunistring-prefix CC=x86_64-w64-mingw32-gcc-posix
  # The library and what it is made of; no tools, tests or manuals.
  for part in gl unistring lib; do make -j "$(nproc)" -C "$part"; done
  make -C lib install
}
if ! (build) >"$log" 2>&1; then
  tail -40 "$log" >&2
  echo "libidn2 did not build for Windows (whole log: $log)" >&2
  exit 1
fi
echo "$prefix"
