#!/usr/bin/env bash
# Compiles every public header (the installed ones: contract/include/ and
# include/, both interfacecreation/, and platform/include/ and host/include/,
# both brindle/) on its own,
# as a module author's first include: a translation unit that includes the
# header twice and nothing else, with only the public include roots on the
# path and warnings as errors.
# A header that needs another it does not include, a private header, or a
# missing include guard fails here.
#
#   check_headers.sh ROOT COMPILER STANDARD    (STANDARD: c++17, c++20, ...)
set -u
[ $# -eq 3 ] || { echo "usage: $0 ROOT COMPILER STANDARD" >&2; exit 2; }
root=$1
compiler=$2
standard=$3
cd "$root" || exit 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
checked=0
for header in contract/include/interfacecreation/*.h \
  include/interfacecreation/*.h platform/include/brindle/*.h \
  host/include/brindle/*.h; do
  name=${header#*include/}
  printf '#include "%s"\n#include "%s"\n' "$name" "$name" >"$work/alone.cpp"
  if ! "$compiler" -std="$standard" -fsyntax-only -Wall -Wextra -Wpedantic \
    -Werror -Icontract/include -Iinclude -Iplatform/include -Ihost/include "$work/alone.cpp" >"$work/log" 2>&1; then
    echo "$name does not compile on its own ($compiler, $standard):"
    cat "$work/log"
    failures=$((failures + 1))
  fi
  checked=$((checked + 1))
done

if [ "$checked" -eq 0 ]; then
  echo "no public headers found under $root" >&2
  exit 2
fi
if [ "$failures" -ne 0 ]; then
  echo "$failures of $checked public headers do not compile on their own"
  exit 1
fi
echo "$checked public headers compile on their own ($compiler, $standard)"
