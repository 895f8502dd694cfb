#!/usr/bin/env bash
# Checks that the host library's include path holds the platform, the host
# and the module contract, and no public class of the module: a host source
# compiled with the Brindle target's include directories reaches every
# header of contract/include/interfacecreation/, and including any header of
# include/interfacecreation/ stops it with "not found".
#
#   check_host_include_path.sh ROOT COMPILER INCLUDE_DIRECTORY...
set -u
[ $# -ge 3 ] || {
  echo "usage: $0 ROOT COMPILER INCLUDE_DIRECTORY..." >&2
  exit 2
}
root=$1
compiler=$2
shift 2
flags=()
for folder in "$@"; do [ -n "$folder" ] && flags+=("-I$folder"); done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Preprocesses a host source that includes the given headers; the
# compiler's messages go to $work/log.
preprocess() {
  printf '#include "%s"\n' "$@" >"$work/host_source.cpp"
  "$compiler" -std=c++17 -E -o /dev/null "${flags[@]}" \
    "$work/host_source.cpp" >"$work/log" 2>&1
}

failures=0
contract=()
for header in "$root"/contract/include/interfacecreation/*.h; do
  contract+=("interfacecreation/${header##*/}")
done
if [ "${#contract[@]}" -gt 0 ] &&
  ! preprocess brindle/InterfaceRegistry.h "${contract[@]}"; then
  echo "the host library cannot include the module contract:"
  cat "$work/log"
  failures=$((failures + 1))
fi
refused=0
for header in "$root"/include/interfacecreation/*.h; do
  name=interfacecreation/${header##*/}
  if preprocess "$name"; then
    echo "the host library can include $name, a public class of the module"
    failures=$((failures + 1))
  elif ! grep -qiE "$name.*(not found|no such file)" "$work/log"; then
    echo "including $name failed for another reason than its absence:"
    cat "$work/log"
    failures=$((failures + 1))
  fi
  refused=$((refused + 1))
done

if [ "${#contract[@]}" -eq 0 ] || [ "$refused" -eq 0 ]; then
  echo "no module headers found under $root" >&2
  exit 2
fi
if [ "$failures" -ne 0 ]; then
  echo "$failures module headers are on the wrong side of the host's include path"
  exit 1
fi
echo "the host library sees the ${#contract[@]} contract headers and none of the $refused public classes"
