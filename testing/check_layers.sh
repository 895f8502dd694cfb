#!/usr/bin/env bash
# Checks that every quoted #include of the project's C++ files runs down the
# layers of docs/architecture.md, never up or sideways:
#
#   0  platform and stream   platform/include/brindle/
#   1  module contract       contract/include/interfacecreation/
#   2  host                  host/ (its headers, and the sources of the host
#                            library, those of the platform among them)
#   3  module public         include/interfacecreation/
#   4  module plumbing       core/
#   5  module subsystems     members/ cache/ interface/ combination/ channel/
#                            (in this order: a folder may include the private
#                            headers of its own folder and of folders before it)
#   6  users                 tools/ testing/ bench/ fuzz/ abi/ examples/, and
#                            every *_test.cpp
#
# A file may include files of its own layer and of lower ones, and every
# include must name a file that exists. Usage: check_layers.sh [ROOT]
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# Prints "LAYER RANK" for a path relative to the root; RANK orders the
# subsystem folders of layer 5.
layer_of() {
  local path=$1
  case "$path" in
    *_test.cpp) echo "6 0"; return ;;
  esac
  case "$path" in
    platform/*) echo "0 0" ;;
    contract/*) echo "1 0" ;;
    host/*) echo "2 0" ;;
    include/interfacecreation/*) echo "3 0" ;;
    core/*) echo "4 0" ;;
    members/*) echo "5 1" ;;
    cache/*) echo "5 2" ;;
    interface/*) echo "5 3" ;;
    combination/*) echo "5 4" ;;
    channel/*) echo "5 5" ;;
    *) echo "6 0" ;;
  esac
}

# The file an include names: public headers by their include roots (the
# module's two roots hold no name twice), a private header beside the
# including file (FILE's folder), every other path from the source root.
resolve() {
  case "$1" in
    brindle/*)
      if [ -f "platform/include/$1" ]; then echo "platform/include/$1"; else echo "host/include/$1"; fi
      ;;
    interfacecreation/*)
      if [ -f "contract/include/$1" ]; then echo "contract/include/$1"; else echo "include/$1"; fi
      ;;
    *)
      local beside
      beside="$(dirname "$2")/$1"
      if [ ! -f "$1" ] && [ -f "$beside" ]; then echo "$beside"; else echo "$1"; fi
      ;;
  esac
}

failures=0
checked=0
# Both module roots install into include/interfacecreation/, and both roots
# of the platform and the host into include/brindle/.
for header in contract/include/interfacecreation/*.h; do
  if [ -f "include/interfacecreation/${header##*/}" ]; then
    echo "$header: include/interfacecreation/ holds a header of the same name"
    failures=$((failures + 1))
  fi
done
for header in platform/include/brindle/*.h; do
  if [ -f "host/include/brindle/${header##*/}" ]; then
    echo "$header: host/include/brindle/ holds a header of the same name"
    failures=$((failures + 1))
  fi
done
while IFS= read -r file; do
  read -r file_layer file_rank < <(layer_of "$file")
  file_folder=${file%%/*}
  while IFS=: read -r line included; do
    [ -n "$included" ] || continue
    checked=$((checked + 1))
    target=$(resolve "$included" "$file")
    if [ ! -f "$target" ]; then
      # Includes of the standard library or of other packages never use
      # quotes here; a quoted one must be the project's own.
      echo "$file:$line: \"$included\" names no file of the project"
      failures=$((failures + 1))
      continue
    fi
    read -r target_layer target_rank < <(layer_of "$target")
    target_folder=${target%%/*}
    if [ "$target_layer" -gt "$file_layer" ]; then
      echo "$file:$line: \"$included\" is in layer $target_layer, above this file's layer $file_layer"
      failures=$((failures + 1))
    elif [ "$file_layer" -eq 5 ] && [ "$target_layer" -eq 5 ] &&
      [ "$target_folder" != "$file_folder" ] &&
      [ "$target_rank" -gt "$file_rank" ]; then
      echo "$file:$line: \"$included\" is a private header of $target_folder/, which comes after $file_folder/"
      failures=$((failures + 1))
    fi
  done < <(grep -n '^#include "' "$file" |
    sed 's/^\([0-9]*\):#include "\([^"]*\)".*/\1:\2/')
done < <(git ls-files '*.h' '*.cpp' 2>/dev/null ||
  find . \( -name build -prune \) -o \( -name '*.h' -o -name '*.cpp' \) -print |
  sed 's|^\./||')

if [ "$failures" -ne 0 ]; then
  echo "$failures includes run against the layers (docs/architecture.md)"
  exit 1
fi
echo "layers hold: $checked includes checked"
