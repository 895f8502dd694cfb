#!/usr/bin/env bash
# The files brindle writes on Windows and on Linux are the same files: each
# side's demo files load cleanly on the other, and the two sets are equal in
# size and, decoded by `brindle dump`, equal but for the GUIDs each run made
# up.
#
#   testing/check_windows_files.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 LINUX_BUILD WINDOWS_BUILD" >&2; exit 2; }
linux=$(cd "$1" && pwd)/bin/brindle
windows=$(cd "$2" && pwd)/bin/brindle.exe
wine=$(command -v wine64 || command -v wine)
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$linux" demo --out "$work/linux" >"$work/linux.out"
# Wine gives the program the folder as a Windows path (Z: is the root).
"$wine" "$windows" demo --out "Z:$work/windows" >"$work/windows.out"

files=(materials.grp shapes.grp instances.bin)
for file in "${files[@]}"; do
  for side in linux windows; do
    [ -s "$work/$side/$file" ] || { echo "$side wrote no $file" >&2; exit 1; }
  done
  linux_size=$(wc -c <"$work/linux/$file")
  windows_size=$(wc -c <"$work/windows/$file")
  if [ "$linux_size" -ne "$windows_size" ]; then
    echo "$file: $linux_size bytes on Linux, $windows_size on Windows" >&2
    exit 1
  fi
  # GUIDs differ from run to run; everything else must not.
  for side in linux windows; do
    "$linux" dump --hex --no-offsets "$work/$side/$file" |
      sed -E 's/\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}/{GUID}/g' \
        >"$work/$side-$file.dump"
  done
  if ! diff -u "$work/linux-$file.dump" "$work/windows-$file.dump" >&2; then
    echo "$file: the Windows and Linux files differ beyond their GUIDs" >&2
    exit 1
  fi
done

# Each side loads the other's groups (materials first: shapes combines one
# of its interfaces).
"$linux" check "$work/windows/materials.grp" "$work/windows/shapes.grp" \
  >"$work/linux-check.out"
"$wine" "$windows" check "Z:$work/linux/materials.grp" \
  "Z:$work/linux/shapes.grp" >"$work/windows-check.out"
echo "demo files: same sizes and contents but for GUIDs on both systems;" \
  "each loads the other's"
