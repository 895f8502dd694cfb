#!/usr/bin/env bash
# Installs the Debian packages that make targets need and that are missing,
# from the one list setup/packages.txt (its head says how it reads).
#
#   setup/need.sh TARGET...         install what the targets need
#   setup/need.sh --list TARGET...  print the packages they need, one line
#   setup/need.sh --table           print the README's table of packages
#   setup/need.sh -f LIST ...       read LIST instead of setup/packages.txt
#
# When everything is there it installs nothing and uses no network. Else,
# as root it runs apt-get; as another user `sudo -n` when that works without
# a password; otherwise it stops with one line giving the command to run.
# Without dpkg and apt-get (not Debian) the probes of the list tell what is
# missing, and it stops with them in one line.
set -euo pipefail

list=${BASH_SOURCE[0]%/*}/packages.txt
if [ $# -ge 2 ] && [ "$1" = "-f" ]; then
  list=$2
  shift 2
fi

usage() {
  echo "usage: $0 [-f LIST] TARGET... | --list TARGET... | --table" >&2
  exit 2
}

# Reads the list. MODE "packages" prints "PACKAGE PROBE" for each package a
# step of the TARGETS needs, in the list's order; MODE "table" prints the
# README's table. Fails on a malformed list or a target no step serves.
read_list() {
  local mode=$1
  shift
  awk -v mode="$mode" -v targets="$*" -v list="$list" '
    function fail(message) {
      print list ":" NR ": " message > "/dev/stderr"
      failed = 1
      exit 2
    }
    BEGIN {
      wanted_count = split(targets, wanted_list, " ")
      for (i = 1; i <= wanted_count; i++) wanted[wanted_list[i]] = 1
    }
    /^[ \t]*(#|$)/ { next }
    {
      line = $0
      text = ""
      at = index(line, " : ")
      if (at > 0) {
        text = substr(line, at + 3)
        line = substr(line, 1, at - 1)
      }
      count = split(line, word, " ")
      if (word[1] == "step") {
        if (count < 3 || text == "") fail("a step needs a name, targets and words for the table")
        name = word[2]
        if (name in step_text) fail("step " name " twice")
        steps[++step_count] = name
        step_text[name] = text
        for (i = 3; i <= count; i++) {
          served[word[i]] = 1
          if (word[i] in wanted) needed_step[name] = 1
        }
        next
      }
      package = word[1]
      if (package in probe) fail("package " package " twice")
      probe[package] = ""
      package_steps = 0
      for (i = 2; i <= count; i++) {
        if (word[i] ~ /^(command|header|file)=./) {
          if (probe[package] != "") fail("package " package ": two probes")
          probe[package] = word[i]
        } else if (word[i] in step_text) {
          package_steps++
          if (word[i] in needed_step) needed[package] = 1
          members[word[i]] = members[word[i]] " " package
        } else {
          fail("package " package ": no step " word[i] " above it")
        }
      }
      if (package_steps == 0) fail("package " package " serves no step")
      if (probe[package] == "") fail("package " package " has no probe")
      note[package] = text
      packages[++package_count] = package
    }
    END {
      if (failed) exit 2
      for (i = 1; i <= wanted_count; i++)
        if (!(wanted_list[i] in served)) {
          print list ": no step serves the make target " wanted_list[i] > "/dev/stderr"
          exit 2
        }
      if (mode == "packages") {
        for (i = 1; i <= package_count; i++)
          if (packages[i] in needed) print packages[i], probe[packages[i]]
      } else {
        print "| Needed for | Packages |"
        print "|---|---|"
        for (s = 1; s <= step_count; s++) {
          name_count = split(substr(members[steps[s]], 2), names, " ")
          cell = ""
          for (i = 1; i <= name_count; i++) {
            cell = cell (i > 1 ? ", " : "") "`" names[i] "`"
            if (note[names[i]] != "") cell = cell " (" note[names[i]] ")"
          }
          if (cell != "") print "| " step_text[steps[s]] " | " cell " |"
        }
      }
    }' "$list"
}

# Whether what a package holds is there, by its probe (for systems without
# dpkg, where Debian's package names mean nothing).
probe_finds() {
  local kind=${1%%=*} what=${1#*=}
  case "$kind" in
    command) command -v "$what" >/dev/null 2>&1 ;;
    header) printf '#include <%s>\n' "$what" |
      "${CXX:-c++}" -E -x c++ - >/dev/null 2>&1 ;;
    file) compgen -G "$what" >/dev/null ;;
    *) return 1 ;;
  esac
}

case "${1:-}" in
  --table)
    [ $# -eq 1 ] || usage
    read_list table
    exit ;;
  --list)
    shift
    [ $# -ge 1 ] || usage
    read_list packages "$@" | awk '{ printf "%s%s", sep, $1; sep = " " } END { print "" }'
    exit ;;
  "" | -*) usage ;;
esac

targets="make $*"
needed=$(read_list packages "$@")
missing=()
if command -v dpkg-query >/dev/null && command -v apt-get >/dev/null; then
  while read -r package _; do
    [ -n "$package" ] || continue
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) || true
    [ "$status" = "installed" ] || missing+=("$package")
  done <<<"$needed"
else
  absent=()
  while read -r package probe; do
    [ -n "$package" ] || continue
    probe_finds "$probe" || absent+=("$package (${probe#*=})")
  done <<<"$needed"
  if [ ${#absent[@]} -gt 0 ]; then
    joined=$(printf '%s, ' "${absent[@]}")
    echo "$targets: not a Debian system; missing here (Debian's names, what they hold):" \
      "${joined%, }" >&2
    exit 1
  fi
  exit 0
fi
[ ${#missing[@]} -gt 0 ] || exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  if command -v sudo >/dev/null; then
    command="sudo apt-get update && sudo apt-get install --no-install-recommends ${missing[*]}"
  else
    command="su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'"
  fi
  echo "$targets needs Debian packages that are missing; run: $command" >&2
  exit 1
fi
echo "$targets: installing ${missing[*]}"
# Waits for another installation on the machine to finish instead of failing.
apt=(apt-get -q -o DPkg::Lock::Timeout=600)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y \
  --no-install-recommends "${missing[@]}"
