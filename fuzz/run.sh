#!/usr/bin/env bash
# Runs the *_fuzz programs in DIR for SECONDS seconds each, one after the
# other, or all at once with -p (one process, so one core, each). NAME...
# runs only the named programs. Every program gets the dictionary
# fuzz/brindle.dict; seeds come from fuzz/seeds/<name>/ and the saved crash
# inputs from fuzz/crashes/<name>/ (both read only) when those folders
# exist; new inputs go to a temporary corpus. Crash inputs are kept in
# DIR/<name>-artifacts/. Inputs may grow to MAX_LEN bytes (256 KiB unless
# set): room for groups of a thousand small channels, which libFuzzer's
# guess from the seeds' sizes would not leave. Fails when any program finds
# a crash or when there is nothing to run.
set -u

usage() {
  echo "usage: $0 [-p] DIR SECONDS [NAME...]" >&2
  exit 2
}

parallel=0
if [ $# -gt 0 ] && [ "$1" = "-p" ]; then
  parallel=1
  shift
fi
[ $# -ge 2 ] || usage
dir=$1
seconds=$2
shift 2
fuzz_root="$(cd "$(dirname "$0")" && pwd)"
dictionary="$fuzz_root/brindle.dict"
max_len=${MAX_LEN:-262144}

shopt -s nullglob
programs=()
if [ $# -gt 0 ]; then
  for name in "$@"; do
    if [ ! -x "$dir/$name" ]; then
      echo "no program $dir/$name" >&2
      exit 1
    fi
    programs+=("$dir/$name")
  done
else
  for program in "$dir"/*_fuzz; do
    [ -x "$program" ] && programs+=("$program")
  done
fi
if [ ${#programs[@]} -eq 0 ]; then
  echo "no *_fuzz programs in $dir" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one program; its output goes to $work/<name>.log.
run_one() {
  local program=$1
  local name
  name=$(basename "$program")
  local corpus="$work/$name-corpus"
  local artifacts="$dir/$name-artifacts"
  mkdir -p "$corpus" "$artifacts"
  local inputs=("$corpus")
  [ -d "$fuzz_root/seeds/$name" ] && inputs+=("$fuzz_root/seeds/$name")
  [ -d "$fuzz_root/crashes/$name" ] && inputs+=("$fuzz_root/crashes/$name")
  "$program" -max_total_time="$seconds" -dict="$dictionary" \
    -max_len="$max_len" -artifact_prefix="$artifacts/" "${inputs[@]}" \
    >"$work/$name.log" 2>&1
}

# Reports how a program ended; answers 1 when it failed.
report() {
  local name=$1
  local status=$2
  local artifacts="$dir/$name-artifacts"
  if [ "$status" -eq 0 ]; then
    echo "== $name: $(grep -E '^(#[0-9]+[[:space:]]+DONE|Done)' \
      "$work/$name.log" | tail -n 1)"
    rmdir "$artifacts" 2>/dev/null
    return 0
  fi
  echo "!! $name failed; crash inputs in $artifacts" >&2
  tail -n 40 "$work/$name.log" >&2
  return 1
}

failed=()
if [ $parallel -eq 1 ]; then
  echo "== ${#programs[@]} programs at once, ${seconds}s"
  pids=()
  for program in "${programs[@]}"; do
    run_one "$program" &
    pids+=($!)
  done
  for i in "${!programs[@]}"; do
    wait "${pids[$i]}"
    status=$?
    name=$(basename "${programs[$i]}")
    report "$name" "$status" || failed+=("$name")
  done
else
  for program in "${programs[@]}"; do
    name=$(basename "$program")
    echo "== $name: ${seconds}s"
    run_one "$program"
    status=$?
    report "$name" "$status" || failed+=("$name")
  done
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzers that failed: ${failed[*]}" >&2
  exit 1
fi
echo "all fuzzers ran clean"
