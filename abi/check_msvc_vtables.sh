#!/usr/bin/env bash
# Checks abi/slots.txt on the Microsoft x64 C++ ABI: compiles abi/msvc_probe.cpp
# for x86_64-pc-windows-msvc with clang's vtable-layout dump and compares every
# class of the table, slot by slot, with the virtual table clang lays out. The
# dump gives each table whole ("VFTable for 'X'", or "VFTable for 'Base' in
# 'X'" for a derived class): entry 0 is the type information, then one entry
# per slot, a virtual destructor as its single "[scalar deleting]" entry.
# Every slot of the table must hold the operation it names, and the compiled
# table must have no slot the table lacks.
#
# Usage: check_msvc_vtables.sh [ROOT [CLANGXX]]
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
clangxx=${2:-clang++}
cd "$root" || exit 2

# Classes of the table that are not checked on this ABI, and why. Their
# headers hold members of the C++ standard library, which the probe cannot
# compile for the target (there is no standard library for it here). The
# Itanium check (Slots_test) covers them.
not_checked=(
  "ZelFileSaver|its header holds std::string and std::vector members"
  "InterfaceRegistry|its header holds std::string, std::vector, std::deque and std::unordered_map members"
  "Zel_TextChannel|its header holds a std::string member"
)

tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT

if ! "$clangxx" --target=x86_64-pc-windows-msvc -ffreestanding -std=c++17 \
  -DBRINDLE_OWN_GUID_TYPE -I contract/include -I include -I platform/include -I host/include -S -o /dev/null \
  -Xclang -fdump-vtable-layouts abi/msvc_probe.cpp \
  >"$tmp/dump" 2>"$tmp/errors"; then
  echo "abi/msvc_probe.cpp does not compile for x86_64-pc-windows-msvc:"
  cat "$tmp/errors"
  exit 1
fi
cat "$tmp/errors"

{
  for entry in "${not_checked[@]}"; do
    name=${entry%%|*}
    echo "N $name ${entry#*|}"
    if grep -qE "^class [A-Z_]+ $name( |$)" contract/include/interfacecreation/*.h \
      include/interfacecreation/*.h; then
      echo "E $name is a module class: module classes are checked on both ABIs"
    fi
  done

  # The dump's layouts as "D CLASS SLOT OPERATION", "~" for the destructor.
  awk '
    /^VFTable for / {
      n = split($0, quoted, "'\''")
      cls = quoted[n - 1]
      if (cls in seen) print "E " cls " has more than one virtual table"
      seen[cls] = 1
      slot = 0
      inTable = 1
      next
    }
    inTable && /^ *[0-9]+ \| / {
      text = $0
      sub(/^ *[0-9]+ \| /, "", text)
      if (text ~ / RTTI$/ && text !~ /\(/) next
      sub(/\(.*/, "", text)
      sub(/.*::/, "", text)
      if (text ~ /^~/) text = "~"
      print "D " cls " " slot++ " " text
      next
    }
    /^$/ { inTable = 0 }
  ' "$tmp/dump"

  # The table as "T CLASS SLOT OPERATION".
  awk '
    /^[ \t]*(#|$)/ { next }
    NF == 2 && $1 == "class" { cls = $2; next }
    NF == 2 && $1 ~ /^[0-9]+$/ && cls != "" { print "T " cls " " $1 " " $2; next }
    { print "E slots.txt line " NR " is neither \"class NAME\" nor \"SLOT OPERATION\"" }
  ' abi/slots.txt
} >"$tmp/facts"

awk '
  $1 == "E" { sub(/^E /, ""); print "error: " $0; ++errors; next }
  $1 == "N" {
    reason = $0
    sub(/^N [^ ]+ /, "", reason)
    notChecked[$2] = reason
    next
  }
  $1 == "D" { compiled[$2, $3] = $4; if ($3 + 1 > compiledCount[$2]) compiledCount[$2] = $3 + 1; next }
  $1 == "T" {
    if (!($2 in tableCount)) { order[++classes] = $2; tableCount[$2] = 0 }
    if ($3 != tableCount[$2]) {
      print "error: slots.txt: " $2 " slot " $3 " out of order"
      ++errors
    }
    table[$2, tableCount[$2]++] = $4
    next
  }
  END {
    for (i = 1; i <= classes; ++i) {
      cls = order[i]
      if (cls in notChecked) {
        if (cls in compiledCount) {
          print "error: " cls " is covered by the probe but listed as not checked"
          ++errors
        } else {
          print cls ": checked on the Itanium ABI only (" notChecked[cls] ")"
          ++itaniumOnly
        }
        continue
      }
      if (!(cls in compiledCount)) {
        print "error: " cls ": abi/msvc_probe.cpp does not cover it (add a virtual call through it, or list it as not checked)"
        ++errors
        continue
      }
      bad = 0
      n = tableCount[cls] > compiledCount[cls] ? tableCount[cls] : compiledCount[cls]
      for (s = 0; s < n; ++s) {
        want = (s < tableCount[cls]) ? table[cls, s] : ""
        have = (s < compiledCount[cls]) ? compiled[cls, s] : ""
        if (want == have) continue
        if (have == "") {
          print "error: " cls " slot " s ": the table has " want ", the compiled table ends before it"
        } else if (want == "") {
          print "error: " cls " slot " s ": the compiled table has " have ", which the table lacks"
        } else {
          print "error: " cls " slot " s ": the table has " want ", the compiled table " have
        }
        ++bad
      }
      if (bad == 0) {
        print cls ": " n " slots match"
        ++matched
      }
      errors += bad
    }
    for (cls in compiledCount) {
      if (!(cls in tableCount)) {
        print "error: the probe covers " cls ", which the table lacks"
        ++errors
      }
    }
    for (cls in notChecked) {
      if (!(cls in tableCount)) {
        print "error: " cls " is listed as not checked but is not in the table"
        ++errors
      }
    }
    printf "Microsoft x64 vtables: %d classes match, %d checked on the Itanium ABI only, %d errors\n", matched, itaniumOnly, errors
    exit (errors > 0 ? 1 : 0)
  }
' "$tmp/facts"
