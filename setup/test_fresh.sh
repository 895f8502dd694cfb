#!/usr/bin/env bash
# The set-up on a fresh machine: makes a minimal Debian root with debootstrap
# (minbase, bookworm) and the machine's package sources, copies the checkout
# in (its git-tracked files as they are in the working tree), adds only make,
# and runs `make demo` and then `make test` in it, which must install what
# they need and pass. Then asks again for both targets' packages: nothing may
# be left to install. Prints what each command installed and how long each
# part took. Needs root (debootstrap, chroot, mounts); the root lives in a
# temporary folder under $TMPDIR (else /var/tmp) and is removed at the end,
# after /proc and /dev are unmounted, also after a failure or Ctrl-C.
#
#   setup/test_fresh.sh      (make test-fresh; JOBS as for make, default 4)
set -euo pipefail
source_root=$(cd "${BASH_SOURCE[0]%/*}/.." && pwd)
jobs=${JOBS:-4}
suite=bookworm

if [ "$(id -u)" -ne 0 ]; then
  echo "$0: makes a Debian root with debootstrap and chroot, which needs root; run: sudo make test-fresh" >&2
  exit 1
fi
"$source_root/setup/need.sh" test-fresh

work=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-root.XXXXXX")
root=$work/root

# Everything mounted under the root, deepest first.
mounts_under_root() {
  awk -v root="$root" 'index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo |
    sort -r
}

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  local mount
  for mount in $(mounts_under_root); do
    umount "$mount" 2>/dev/null || umount -l "$mount" || true
  done
  if [ -n "$(mounts_under_root)" ]; then
    echo "$0: still mounted under $root; left $work in place" >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The machine's package sources, and its Debian mirror: the first one they
# name.
sources=()
for source in /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
  /etc/apt/sources.list.d/*.sources; do
  [ -f "$source" ] && sources+=("$source")
done
mirror=$(awk '$1 == "URIs:" && $2 ~ /\/debian\/?$/ { print $2; exit }
  $1 == "deb" && $2 ~ /\/debian\/?$/ { print $2; exit }' "${sources[@]}" /dev/null)
mirror=${mirror:-http://deb.debian.org/debian}

# Runs a part of the test, timing it: PART COMMAND...
timings=()
timed() {
  local part=$1 start=$SECONDS
  shift
  echo "== $part"
  "$@"
  timings+=("$part: $(((SECONDS - start) / 60))m$(((SECONDS - start) % 60))s")
}

make_root() {
  debootstrap --variant=minbase "$suite" "$root" "$mirror"
  rm -f "$root/etc/apt/sources.list"
  local source
  for source in "${sources[@]}"; do
    cp "$source" "$root$source"
  done
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
}

copy_checkout() {
  mkdir "$root/src"
  git -C "$source_root" ls-files -z |
    tar -C "$source_root" --null -T - -cf - | tar -C "$root/src" -xf -
}

# Runs a command in the root as a fresh login would, in the checkout.
in_root() {
  chroot "$root" env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd /src && "$@"' bash "$@"
}

installed_packages() {
  in_root dpkg-query -W -f='${db:Status-Status} ${Package}\n' |
    awk '$1 == "installed" { print $2 }' | sort
}

# Runs `make TARGET` in the root; records the packages it named and the
# number it installed with their dependencies.
installs=()
run_make() {
  local target=$1 log=$work/make-$1.log
  installed_packages >"$work/before"
  in_root make "$target" JOBS="$jobs" 2>&1 | tee "$log"
  installed_packages >"$work/after"
  local named all
  named=$(sed -n "s/^make [^:]*: installing //p" "$log" | tr '\n' ' ')
  all=$(comm -13 "$work/before" "$work/after" | wc -l)
  installs+=("make $target installed: ${named:-nothing }($all packages with their dependencies)")
}

start=$SECONDS
timed "debootstrap --variant=minbase $suite ($mirror)" make_root
copy_checkout
timed "apt-get install make" in_root sh -c \
  'apt-get -q update && DEBIAN_FRONTEND=noninteractive apt-get -q install -y --no-install-recommends make'
timed "make demo" run_make demo
timed "make test" run_make test

left=$(in_root ./setup/need.sh --list package test)
again=$(in_root ./setup/need.sh package test)
if [ -n "$again" ]; then
  echo "$0: asked again, the set-up still did something: $again" >&2
  exit 1
fi

echo "== the set-up on a fresh $suite root passed"
printf '%s\n' "${installs[@]}"
echo "asked again for $left: nothing to install"
printf '%s\n' "${timings[@]}"
echo "make test-fresh: $(((SECONDS - start) / 60))m$(((SECONDS - start) % 60))s"
