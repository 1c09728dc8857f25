#!/usr/bin/env bash
# Checks that scripts/setup.sh is honest: every file from the system that a finished build
# compiled against, linked to, loads at run time or calls from its tests belongs to a Debian
# package that setup.sh installs, directly or through their dependencies, or that every
# Debian system has. A green build on a well-stocked machine proves nothing about a fresh one.
# Usage: check-packages.sh <build folder>. Exit 77 (skipped) where there is no dpkg/apt-cache.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: check-packages.sh <build folder>}"
command -v dpkg-query >/dev/null && command -v apt-cache >/dev/null || exit 77

files=$(mktemp)
trap 'rm -f "$files"' EXIT

# Headers, from the compiler's dependency files, and libraries, from the link lines.
find "$build" -name '*.o.d' -exec cat {} + | tr ' \\' '\n\n' | grep '^/usr/' >>"$files" || true
find "$build" -name link.txt -exec cat {} + | tr ' ' '\n' | grep '^/usr/' >>"$files" || true
# Shared libraries the programs load.
for exe in "$build/quorvane" "$build/tests/quorvane_tests" "$build/tests/quorvane_alloc_tests"; do
  [ -x "$exe" ] && ldd "$exe" | awk '$3 ~ /^\// { print $3 }' >>"$files"
done
# What the tests and the program call or load by name: the Qt platform plugins (offscreen for
# the tests, xcb for the desktop), the fonts Qt renders with, the Debian Python with openpyxl,
# the fuzzer's compiler, and the desktop's opener for help pages.
patterns=(
  '*/qt6/plugins/platforms/libqoffscreen.so'
  '*/qt6/plugins/platforms/libqxcb.so'
  '*/fonts/truetype/dejavu/DejaVuSans.ttf'
  '/usr/bin/python3'
  '*/openpyxl/__init__.py'
  '/usr/bin/clang++'
  '/usr/bin/xdg-open'
  '/usr/bin/Xvfb'
)

owners=$( {
  sort -u "$files" | xargs -r dpkg-query -S 2>/dev/null || true
  for p in "${patterns[@]}"; do
    dpkg-query -S "$p" 2>/dev/null || echo "MISSING: no package holds $p"
  done
} | sed 's/: \/.*//' | tr ',' '\n' | sed 's/^ *//; s/:[a-z0-9]*$//' | sort -u)

if grep -q '^MISSING' <<<"$owners"; then
  grep '^MISSING' <<<"$owners" >&2
  exit 1
fi

closure=$(apt-cache depends --recurse --important $("$here/scripts/setup.sh" --list) 2>/dev/null \
  | grep -E '^[a-z0-9]' | sort -u)

status=0
for pkg in $owners; do
  grep -qx "$pkg" <<<"$closure" && continue
  # Always present on a Debian system.
  base=$(dpkg-query -W -f='${Essential} ${Priority}' "$pkg" 2>/dev/null || true)
  case "$base" in yes*|*required) continue ;; esac
  echo "setup.sh does not install $pkg, which the build uses" >&2
  status=1
done
[ "$status" -eq 0 ] && echo "every package the build uses is installed by setup.sh"
exit "$status"
