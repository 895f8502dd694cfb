#!/bin/sh
# Runs every *_bench program in the given folder, one after another, then
# prints the table of the goals from the figures they recorded
# (docs/benchmarks.md).
# Usage: bench/run.sh DIR [benchmark options...]
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 DIR [benchmark options...]" >&2
  exit 2
fi
dir=$1
shift
figures=$(mktemp "${TMPDIR:-/tmp}/brindle-figures.XXXXXX")
trap 'rm -f "$figures"' EXIT
BRINDLE_BENCH_FIGURES=$figures
export BRINDLE_BENCH_FIGURES
found=0
for program in "$dir"/*_bench; do
  [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" "$@"
done
if [ "$found" -eq 0 ]; then
  echo "no *_bench programs in $dir" >&2
  exit 1
fi
"$dir/figure_table" "$figures"
