#!/usr/bin/env bash
# setup/need.sh against a small list, with dpkg-query, apt-get, sudo and id
# replaced by stand-ins that record what they were asked: what is installed,
# how (as root, through sudo, or one line to run by hand), what a system
# without dpkg is told, and how a malformed list is refused.
set -u
need=$(cd "${BASH_SOURCE[0]%/*}" && pwd)/need.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cat >"$work/packages.txt" <<EOF
step build build package : building
step suites build : the suites
tool-a build command=tool-a : a note
tool-b build command=tool-b
lib-c suites file=$work/lib-c/*.h
EOF

# Stand-ins. dpkg-query answers from $work/status ("PACKAGE STATUS" lines),
# apt-get and sudo log their calls to $work/calls, id prints $work/uid, and
# sudo runs its command only when $work/sudo-without-password exists.
debian=$work/debian-bin
other=$work/other-bin
mkdir -p "$debian" "$other"
for tool in awk env; do
  ln -s "$(command -v "$tool")" "$debian/$tool"
  ln -s "$(command -v "$tool")" "$other/$tool"
done
stub() {
  local name=$1 body=$2
  printf '#!%s\n%s\n' "$BASH" "$body" >"$debian/$name"
  chmod +x "$debian/$name"
}
stub dpkg-query 'awk -v p="${!#}" '\''$1 == p { printf "%s", $2; found = 1 } END { exit !found }'\'' "'"$work"'/status"'
stub apt-get 'echo "apt-get $*" >>"'"$work"'/calls"'
stub sudo '[ "$1" = -n ] && [ -e "'"$work"'/sudo-without-password" ] || exit 1
shift
[ "$1" = true ] || echo "sudo" >>"'"$work"'/calls"
"$@"'
stub id 'read -r uid <"'"$work"'/uid" && echo "$uid"'
cp "$debian/id" "$other/id"
without_sudo=$work/no-sudo-bin
cp -a "$debian" "$without_sudo"
rm "$without_sudo/sudo"

# Runs need.sh with PATH=BIN; its output goes to $work/out and $work/err.
run() {
  local bin=$1
  shift
  rm -f "$work/calls"
  touch "$work/calls"
  PATH=$bin "$BASH" "$need" -f "$work/packages.txt" "$@" >"$work/out" 2>"$work/err"
}
expect_status() {
  local expected=$1 actual=$2 what=$3
  [ "$actual" -eq "$expected" ] || fail "$what: status $actual, expected $expected ($(cat "$work/err"))"
}
expect_file() {
  local file=$1 expected=$2 what=$3
  [ "$(cat "$work/$file")" = "$expected" ] ||
    fail "$what: $file was '$(cat "$work/$file")', expected '$expected'"
}

# Everything there: nothing installed, no apt-get at all (so no network).
printf '%s\n' "tool-a installed" "tool-b installed" "lib-c installed" >"$work/status"
echo 0 >"$work/uid"
run "$debian" build
expect_status 0 $? "all installed"
expect_file calls "" "all installed"
expect_file out "" "all installed"

# As root: only what the target's steps need and is missing, in the list's
# order; a package removed but for its configuration counts as missing.
printf '%s\n' "tool-b config-files" >"$work/status"
run "$debian" package
expect_status 0 $? "root, package"
expect_file calls "apt-get -q -o DPkg::Lock::Timeout=600 update
apt-get -q -o DPkg::Lock::Timeout=600 install -y --no-install-recommends tool-a tool-b" "root, package"
expect_file out "make package: installing tool-a tool-b" "root, package"
printf '%s\n' "tool-a installed" >"$work/status"
run "$debian" build
expect_file calls "apt-get -q -o DPkg::Lock::Timeout=600 update
apt-get -q -o DPkg::Lock::Timeout=600 install -y --no-install-recommends tool-b lib-c" "root, build"

# Another user: through sudo when it needs no password, else one line with
# the command to run, and nothing installed.
echo 1000 >"$work/uid"
touch "$work/sudo-without-password"
run "$debian" build
expect_status 0 $? "sudo without a password"
expect_file calls "sudo
apt-get -q -o DPkg::Lock::Timeout=600 update
sudo
apt-get -q -o DPkg::Lock::Timeout=600 install -y --no-install-recommends tool-b lib-c" "sudo without a password"
rm "$work/sudo-without-password"
run "$debian" build
expect_status 1 $? "sudo asks for a password"
expect_file calls "" "sudo asks for a password"
expect_file err "make build needs Debian packages that are missing; run: sudo apt-get update && sudo apt-get install --no-install-recommends tool-b lib-c" "sudo asks for a password"
run "$without_sudo" build
expect_status 1 $? "no sudo"
expect_file err "make build needs Debian packages that are missing; run: su -c 'apt-get update && apt-get install --no-install-recommends tool-b lib-c'" "no sudo"

# No dpkg: the probes tell what is missing, in one line.
mkdir "$work/lib-c"
touch "$work/lib-c/c.h"
printf '#!%s\n' "$BASH" >"$other/tool-a"
chmod +x "$other/tool-a"
run "$other" build
expect_status 1 $? "not Debian, one missing"
expect_file err "make build: not a Debian system; missing here (Debian's names, what they hold): tool-b (tool-b)" "not Debian, one missing"
rm "$work/lib-c/c.h"
run "$other" build
expect_file err "make build: not a Debian system; missing here (Debian's names, what they hold): tool-b (tool-b), lib-c ($work/lib-c/*.h)" "not Debian, two missing"
cp "$other/tool-a" "$other/tool-b"
touch "$work/lib-c/c.h"
run "$other" build
expect_status 0 $? "not Debian, all there"
expect_file err "" "not Debian, all there"

# A list that names an unknown step, or a target no step serves, is refused.
good_list=$(cat "$work/packages.txt")
for case in "tool-d bogus command=tool-d|no step bogus above it" \
  "tool-d build|tool-d has no probe" \
  "tool-a build command=tool-a|tool-a twice"; do
  { echo "$good_list"; echo "${case%%|*}"; } >"$work/packages.txt"
  run "$debian" build
  expect_status 2 $? "list with '${case%%|*}'"
  grep -q "packages.txt:6: .*${case#*|}" "$work/err" ||
    fail "list with '${case%%|*}': told '$(cat "$work/err")'"
done
echo "$good_list" >"$work/packages.txt"
run "$debian" nothing
expect_status 2 $? "a target no step serves"
expect_file calls "" "a target no step serves"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks of setup/need.sh failed"
  exit 1
fi
echo "setup/need.sh: installs, asks and refuses as it should"
