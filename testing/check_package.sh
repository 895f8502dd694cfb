#!/usr/bin/env bash
# Installs a configured build into a temporary prefix and uses it as a
# module author would, from the installed tree alone: builds the installed
# example of examples/shapes (a module library and a program) with
# find_package, and again with pkg-config alone, runs each and compares its
# output; checks that find_package accepts version 1.0 and refuses other
# major versions, that the installed documents' links hold, that the
# installed Python extension loads the installed module, that the installed
# brindle prints the version and runs its demo, and that its manual page and
# the JSON Schemas of its output are installed.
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
docs=$prefix/share/doc/InterfaceCreation
# Nothing may come from the build or the source tree at run time either.
unset LD_LIBRARY_PATH

"$source_root/testing/check_links.sh" "$docs"

# The installed example, copied out, against the prefix alone.
cp -r "$docs/examples/shapes" "$work/shapes"
cmake -S "$work/shapes" -B "$work/shapes-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/configure.log"
cmake --build "$work/shapes-build" >"$work/build.log"
if grep -q -- "$source_root" "$work/shapes-build/compile_commands.json"; then
  echo "the example was built with the source tree on its paths" >&2
  exit 1
fi
# Runs a build of the example in a folder of its own (it saves its group
# there) and compares what it prints.
run_example() {
  local program=$1 folder=$2
  mkdir -p "$folder"
  (cd "$folder" && "$program") >"$folder/out"
  if ! diff -u "$source_root/examples/shapes/expected-output.txt" "$folder/out"; then
    echo "$program: its output differs from examples/shapes/expected-output.txt" >&2
    exit 1
  fi
}
run_example "$work/shapes-build/shapes" "$work/run-cmake"
echo "example: built with find_package against $prefix and ran as expected"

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
  export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
  pkg-config --exists --print-errors "interfacecreation >= 1.0"
  echo "pkg-config: interfacecreation $(pkg-config --modversion interfacecreation)"
  # The flags name the prefix the package was installed into, wherever that
  # is, and the example builds and runs with them alone (with clang++ when
  # it is installed, the other compiler than the CMake build's).
  flags=$(pkg-config --cflags --libs interfacecreation)
  case "$flags" in
    *"$prefix/"*) ;;
    *) echo "pkg-config flags do not name $prefix: $flags" >&2; exit 1 ;;
  esac
  compiler=c++
  if command -v clang++ >/dev/null; then compiler=clang++; fi
  mkdir -p "$work/pkg-config-build"
  CXX=$compiler CXXFLAGS="-Wall -Wextra -Wpedantic -Werror" \
    "$docs/examples/shapes/build-with-pkg-config.sh" "$work/pkg-config-build"
  run_example "$work/pkg-config-build/shapes" "$work/run-pkg-config"
  echo "example: built with pkg-config alone ($compiler) and ran as expected"
  unset PKG_CONFIG_PATH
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

for file in share/man/man1/brindle.1 share/doc/InterfaceCreation/docs/dump.schema.json \
    share/doc/InterfaceCreation/docs/check.schema.json \
    share/doc/InterfaceCreation/docs/diff.schema.json \
    share/doc/InterfaceCreation/docs/compat.schema.json; do
  [ -s "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
echo "installed: the manual page and the JSON Schemas"
