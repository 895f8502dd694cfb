#!/usr/bin/env bash
# Holds the module authors' guide (docs/module-authors.md) to its running
# example (examples/shapes), which the package check builds and runs:
#
# - a code block right after a line `<!-- example: FILE NAME -->` is, line
#   for line, the part of examples/shapes/FILE between the lines
#   `guide:begin NAME` and `guide:end NAME` (in comments), without the
#   indentation the part has in common;
# - every C++ and CMake block of the guide is such a block, so that no code
#   the guide shows is left unbuilt;
# - every public header (contract/include/interfacecreation/,
#   include/interfacecreation/, platform/include/brindle/,
#   host/include/brindle/)
#   is named in the guide, as "interfacecreation/X.h" or "brindle/X.h".
#
#   check_guide.sh ROOT
set -u
[ $# -eq 1 ] || { echo "usage: $0 ROOT" >&2; exit 2; }
root=$1
guide=$root/docs/module-authors.md
example=$root/examples/shapes
[ -f "$guide" ] || { echo "no guide at $guide" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The part NAME of a file, dedented.
example_part() {
  awk -v name="$2" '
    $0 ~ ("guide:end " name "$") { inside = 0 }
    inside { lines[++n] = $0 }
    $0 ~ ("guide:begin " name "$") { inside = 1; found = 1 }
    END {
      if (!found) exit 1
      indent = -1
      for (i = 1; i <= n; ++i) {
        if (lines[i] ~ /^[ ]*$/) continue
        match(lines[i], /^[ ]*/)
        if (indent < 0 || RLENGTH < indent) indent = RLENGTH
      }
      for (i = 1; i <= n; ++i) print substr(lines[i], indent + 1)
    }' "$1"
}

# Splits the guide: for each fenced code block, a file block-K holding its
# lines and a line "K LANGUAGE FILE NAME" (FILE and NAME "-" when the line
# before the fence is no example marker) in blocks.txt.
awk -v dir="$work" '
  /^```/ {
    if (!inside) {
      inside = 1; ++k
      language = substr($0, 4)
      file = "-"; name = "-"
      if (previous ~ /^<!-- example: [^ ]+ [^ ]+ -->$/) {
        split(previous, words, " ")
        file = words[3]; name = words[4]
      }
      print k, (language == "" ? "-" : language), file, name > (dir "/blocks.txt")
      printf "" > (dir "/block-" k)
      next
    }
    inside = 0
    next
  }
  inside { print > (dir "/block-" k) }
  { previous = $0 }' "$guide"

failures=0
shown=0
while read -r k language file name; do
  if [ "$file" = "-" ]; then
    case "$language" in
      cpp | c++ | cmake)
        echo "module-authors.md: a $language block (the ${k}th block) is not taken from the example"
        failures=$((failures + 1))
        ;;
    esac
    continue
  fi
  shown=$((shown + 1))
  if [ ! -f "$example/$file" ]; then
    echo "module-authors.md: example $file $name: no file examples/shapes/$file"
    failures=$((failures + 1))
  elif ! example_part "$example/$file" "$name" >"$work/part-$k"; then
    echo "module-authors.md: example $file $name: no part $name in examples/shapes/$file"
    failures=$((failures + 1))
  elif ! diff -u --label "examples/shapes/$file ($name)" --label "module-authors.md" \
    "$work/part-$k" "$work/block-$k"; then
    echo "module-authors.md: example $file $name differs from the example"
    failures=$((failures + 1))
  fi
done <"$work/blocks.txt"

for header in "$root"/contract/include/interfacecreation/*.h \
  "$root"/include/interfacecreation/*.h "$root"/platform/include/brindle/*.h \
  "$root"/host/include/brindle/*.h; do
  name=${header#"$root"/}
  name=${name#*include/}
  if ! grep -qF -- "$name" "$guide"; then
    echo "module-authors.md does not name the public header $name"
    failures=$((failures + 1))
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures problems in docs/module-authors.md"
  exit 1
fi
echo "the guide holds: $shown blocks taken from examples/shapes, every public header named"
