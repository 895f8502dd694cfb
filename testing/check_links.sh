#!/usr/bin/env bash
# Checks every relative link of the Markdown files under ROOT (the source
# tree, or the documents as installed): the file or folder it names exists,
# and a "#fragment" names a heading of the Markdown file it points to (as
# the usual renderers make anchors: lower case, punctuation dropped, spaces
# as hyphens). Links inside code are not links; web and mail links are not
# followed. Folders named build and .git are passed over.
#
#   check_links.sh ROOT
set -u
[ $# -eq 1 ] || { echo "usage: $0 ROOT" >&2; exit 2; }
root=$(cd "$1" && pwd) || exit 2

# Prints "LINE<TAB>TARGET" for each link of a Markdown file: inline links
# [text](target "title") and reference definitions [label]: target, outside
# fenced code blocks and inline code.
links_of() {
  awk '
    /^[ ]*(```|~~~)/ { fenced = !fenced; next }
    fenced { next }
    {
      line = $0
      gsub(/`[^`]*`/, "", line)
      if (match(line, /^[ ]*\[[^]]+\]:[ ]+[^ ]+/)) {
        target = substr(line, RSTART, RLENGTH)
        sub(/^[ ]*\[[^]]+\]:[ ]+/, "", target)
        print NR "\t" target
        next
      }
      while (match(line, /\]\([^)]*\)/)) {
        target = substr(line, RSTART + 2, RLENGTH - 3)
        sub(/^[ ]+/, "", target)
        sub(/[ ]+.*$/, "", target)
        sub(/^</, "", target)
        sub(/>$/, "", target)
        print NR "\t" target
        line = substr(line, RSTART + RLENGTH)
      }
    }' "$1"
}

# The anchors of a Markdown file's headings, one a line.
anchors_of() {
  awk '
    /^[ ]*(```|~~~)/ { fenced = !fenced; next }
    !fenced && /^#+[ ]/ {
      heading = $0
      sub(/^#+[ ]+/, "", heading)
      sub(/[ ]+#+[ ]*$/, "", heading)
      heading = tolower(heading)
      gsub(/[^a-z0-9 _-]/, "", heading)
      gsub(/ /, "-", heading)
      print heading
    }' "$1"
}

failures=0
checked=0
while IFS= read -r file; do
  folder=$(dirname "$file")
  while IFS=$'\t' read -r line target; do
    [ -n "$target" ] || continue
    case "$target" in
      http://* | https://* | mailto:*) continue ;;
    esac
    path=${target%%#*}
    fragment=
    [ "$path" != "$target" ] && fragment=${target#*#}
    if [ -z "$path" ]; then
      resolved=$file
    else
      resolved=$folder/$path
    fi
    checked=$((checked + 1))
    where=${file#"$root"/}:$line
    if [ ! -e "$resolved" ]; then
      echo "$where: broken link to $target"
      failures=$((failures + 1))
    elif [ -n "$fragment" ]; then
      if [ "${resolved%.md}" = "$resolved" ] ||
        ! anchors_of "$resolved" | grep -qxF -- "$fragment"; then
        echo "$where: $target names no heading"
        failures=$((failures + 1))
      fi
    fi
  done < <(links_of "$file")
done < <(find "$root" \( -name build -o -name .git \) -prune -o \
  -type f -name '*.md' -print | sort)

if [ "$failures" -ne 0 ]; then
  echo "$failures of $checked links under $root are broken"
  exit 1
fi
echo "links hold: $checked links under $root checked"
