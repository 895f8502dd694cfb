#!/usr/bin/env bash
# Runs every *_fuzz program in DIR for SECONDS seconds each. Seeds come from
# fuzz/seeds/<name>/ (read only) when that folder exists; new inputs go to a
# temporary corpus. Crash inputs are kept in DIR/<name>-artifacts/. Fails when
# any program finds a crash or when there is nothing to run.
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 DIR SECONDS" >&2
  exit 2
fi
dir=$1
seconds=$2
seeds_root="$(cd "$(dirname "$0")" && pwd)/seeds"

shopt -s nullglob
programs=()
for program in "$dir"/*_fuzz; do
  [ -x "$program" ] && programs+=("$program")
done
if [ ${#programs[@]} -eq 0 ]; then
  echo "no *_fuzz programs in $dir" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=()
for program in "${programs[@]}"; do
  name=$(basename "$program")
  corpus="$work/$name-corpus"
  artifacts="$dir/$name-artifacts"
  log="$work/$name.log"
  mkdir -p "$corpus" "$artifacts"
  inputs=("$corpus")
  [ -d "$seeds_root/$name" ] && inputs+=("$seeds_root/$name")

  echo "== $name: ${seconds}s"
  if "$program" -max_total_time="$seconds" -artifact_prefix="$artifacts/" \
      "${inputs[@]}" >"$log" 2>&1; then
    grep -E '^(#[0-9]+[[:space:]]+DONE|Done)' "$log" | tail -n 1
    rmdir "$artifacts" 2>/dev/null
  else
    echo "!! $name failed; crash inputs in $artifacts" >&2
    tail -n 40 "$log" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzers that failed: ${failed[*]}" >&2
  exit 1
fi
echo "all fuzzers ran clean"
