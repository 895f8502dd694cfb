#!/usr/bin/env bash
# The package list and what takes from it agree: README.md's table of
# packages is the one setup/need.sh --table makes from setup/packages.txt;
# every make target a step names exists in the Makefile, every setup-TARGET
# of the Makefile is served by a step, and .ci/run installs nothing of its
# own.
#
#   setup/check_readme_table.sh [ROOT]
set -u
root=${1:-$(cd "${BASH_SOURCE[0]%/*}/.." && pwd)}
cd "$root" || exit 2
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The table: the lines starting with "|" after the line that names
# setup/need.sh --table.
awk '/setup\/need\.sh --table/ { found = 1; next }
     found && /^\|/ { print; in_table = 1; next }
     in_table { exit }' README.md >"$work/readme"
if ! setup/need.sh --table >"$work/list"; then
  failures=$((failures + 1))
elif ! diff -u "$work/readme" "$work/list"; then
  echo "README.md's table of packages is not the one setup/packages.txt makes;" \
    "put the output of setup/need.sh --table in its place"
  failures=$((failures + 1))
fi

targets=$(sed -n 's/^\([a-z][a-z-]*\):.*/\1/p' Makefile)
for target in $(awk '$1 == "step" { for (i = 3; i <= NF && $i != ":"; i++) print $i }' \
  setup/packages.txt); do
  if ! grep -qx -- "$target" <<<"$targets"; then
    echo "setup/packages.txt names the make target $target, which the Makefile lacks"
    failures=$((failures + 1))
  fi
done
for target in $(grep -o 'setup-[a-z][a-z-]*' Makefile | sed 's/^setup-//' | sort -u); do
  if ! setup/need.sh --list "$target" >/dev/null; then
    echo "the Makefile's setup-$target is served by no step of setup/packages.txt"
    failures=$((failures + 1))
  fi
done

if grep -q 'apt-get\|dpkg' .ci/run; then
  echo ".ci/run installs packages of its own; its make targets install what they need"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "README.md's table, the Makefile and .ci/run agree with setup/packages.txt"
