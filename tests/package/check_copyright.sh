#!/usr/bin/env bash
# Checks a copyright file in Debian's machine-readable format:
#   check_copyright.sh COPYRIGHT LICENSE FONTS_MD
# - the header paragraph names the format 1.0;
# - every line is a field "Name: value" or a continuation that begins with
#   a space, paragraphs are parted by empty lines, and there is no tab;
# - each Files paragraph has Copyright and License; every licence that a
#   License field names has its text, in the paragraph itself or in one
#   stand-alone License paragraph;
# - each line of the program's licence (LICENSE) and of the notices that
#   FONTS_MD quotes in its section "Licences and acknowledgements" is in the
#   file (spaces compared as one).
# Prints what is wrong; exit 1 when anything is.
set -u
copyright=$1
licence=$2
fonts=$3

problems=$(awk '
    function problem(text) { print "line " NR ": " text; bad = 1 }
    function end_paragraph() {
        if (fields == 0) return
        paragraph++
        if (paragraph == 1) {
            if (value["Format"] != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
                problem("the header has no Format of the format 1.0: \"" value["Format"] "\"")
        } else if ("Files" in value) {
            if (!("Copyright" in value)) problem("a Files paragraph without Copyright")
            if (!("License" in value)) problem("a Files paragraph without License")
            else if (!text["License"]) {
                n = split(value["License"], names, / (and|or) |, /)
                for (i = 1; i <= n; i++) wanted[names[i]] = 1
            }
        } else if ("License" in value) {
            if (!text["License"]) problem("the stand-alone licence " value["License"] " has no text")
            if (value["License"] in defined) problem("the licence " value["License"] " is given twice")
            defined[value["License"]] = 1
        } else {
            problem("a paragraph that is neither Files nor License")
        }
        fields = 0
        delete value
        delete text
    }
    /\t/ { problem("a tab") }
    /^$/ { end_paragraph(); next }
    /^ / {
        if (fields == 0) problem("a continuation line without a field")
        else text[field] = 1
        next
    }
    /^[A-Za-z][A-Za-z0-9-]*:/ {
        field = substr($0, 1, index($0, ":") - 1)
        rest = substr($0, index($0, ":") + 1)
        sub(/^ +/, "", rest)
        sub(/ +$/, "", rest)
        if (field in value) problem("the field " field " twice in a paragraph")
        value[field] = rest
        fields++
        next
    }
    { problem("neither a field nor a continuation: " $0) }
    END {
        end_paragraph()
        if (paragraph < 2) problem("no Files paragraph")
        for (name in wanted) if (!(name in defined)) problem("the licence " name " has no text")
        exit bad
    }' "$copyright")
status=$?

normalize() { sed 's/[[:space:]]\+/ /g; s/^ //; s/ $//' | grep -v '^$'; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
normalize <"$copyright" | sort -u >"$work/have"
# LICENSE after its copyright line (which goes into a Copyright field), and
# the indented lines of the fonts' notices.
sed '1,/^Copyright (c) /d' "$licence" | normalize >"$work/want"
sed -n '/^## Licences and acknowledgements/,$p' "$fonts" | grep '^    ' | normalize >>"$work/want"
missing=$(grep -vxFf "$work/have" "$work/want")
if [[ -n "$missing" ]]; then
    problems+=$'\n'"lines of the licences that the file lacks:"$'\n'"$missing"
    status=1
fi
[[ $(wc -l <"$work/want") -ge 40 ]] || { problems+=$'\n'"too few licence lines found to compare"; status=1; }
[[ -z "$problems" ]] || echo "$problems"
exit $status
