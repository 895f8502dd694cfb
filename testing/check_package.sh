#!/usr/bin/env bash
# Installs a configured build into a temporary prefix and uses it as a
# module author would: builds the example of examples/shapes from a copy
# outside the source tree against the installed package only, runs it and
# compares its output; checks that find_package accepts version 1.0 and
# refuses other major versions, that the pkg-config file answers, that the
# installed Python extension loads the installed module, and that the
# installed brindle prints the version and runs its demo.
#
#   testing/check_package.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
source_root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

# The example, copied out of the source tree, against the prefix alone.
cp -r "$source_root/examples/shapes" "$work/shapes"
cmake -S "$work/shapes" -B "$work/shapes-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  >"$work/configure.log"
cmake --build "$work/shapes-build" >"$work/build.log"
if grep -q -- "$source_root" "$work/shapes-build/compile_commands.json"; then
  echo "the example was built with the source tree on its paths" >&2
  exit 1
fi
"$work/shapes-build/shapes" >"$work/shapes.out"
if ! diff -u "$source_root/examples/shapes/expected-output.txt" "$work/shapes.out"; then
  echo "the example's output differs from examples/shapes/expected-output.txt" >&2
  exit 1
fi
echo "example: built against $prefix and ran as expected"

# Versions: the same major version is accepted, others refused.
for wanted in 1.0 1.0.0 2.0 0.9; do
  answer=$(cmake -S "$source_root/testing/package" -B "$work/version-$wanted" \
    -DCMAKE_PREFIX_PATH="$prefix" -DWANTED="$wanted" 2>/dev/null |
    sed -n 's/.*package: //p')
  case "$wanted" in
    1.*) expected="found $(sed -n 's/^brindle //p' <("$prefix/bin/brindle" --version))" ;;
    *) expected="not found" ;;
  esac
  if [ "$answer" != "$expected" ]; then
    echo "find_package(InterfaceCreation $wanted): $answer, expected $expected" >&2
    exit 1
  fi
done
echo "find_package: 1.0 found, 2.0 and 0.9 refused"

if command -v pkg-config >/dev/null; then
  PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --exists --print-errors \
    "interfacecreation >= 1.0"
  echo "pkg-config: interfacecreation $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" \
    pkg-config --modversion interfacecreation)"
fi

# The Python extension, when the build has it: it imports from the folder
# the install put it in and loads the installed module.
site=$(find "$prefix" -name 'brindle.cpython-*.so' -printf '%h\n')
if [ -n "$site" ]; then
  python=$(sed -n 's/^BRINDLE_PYTHON:[A-Z]*=//p' "$build/CMakeCache.txt")
  module=$(cd "$work" && PYTHONPATH="$site" "$python" -c \
    'import brindle; print(brindle.Engine().module)')
  if [ "$module" != "$prefix/lib/libInterfaceCreation.so.1" ]; then
    echo "the installed extension loaded $module, not the installed module" >&2
    exit 1
  fi
  echo "python: brindle imports from $site and loads the installed module"
fi

"$prefix/bin/brindle" --version
"$prefix/bin/brindle" demo --out "$work/demo" >/dev/null
echo "installed brindle ran its demo"
