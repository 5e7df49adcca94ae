#!/usr/bin/env bash
# vitrelle-gallery-diff on two folders of real pictures (drawn by vitrelle-cli):
# identical folders pass; a picture drawn differently, one of another size and
# one on a single side are each listed, and the run fails.
set -euo pipefail
diff_tool=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/before" "$work/after"
draw() { "$cli" render lamp --png "$1" --size "$2" "${@:3}" > /dev/null; }
for side in before after; do
  draw "$work/$side/same_en@1x.png" 80x60
  draw "$work/$side/sized_en@1x.png" 80x60
done
"$diff_tool" "$work/before" "$work/after" > "$work/out" || fail "identical folders differ: $(cat "$work/out")"
grep -qx "0 of 2 pictures differ" "$work/out" || fail "unexpected summary: $(cat "$work/out")"

draw "$work/after/sized_en@1x.png" 60x60
draw "$work/before/turned_en@1x.png" 80x60
draw "$work/after/turned_en@1x.png" 80x60 --yaw 1
draw "$work/before/gone_en@1x.png" 40x30
draw "$work/after/new_en@1x.png" 40x30
if "$diff_tool" "$work/before" "$work/after" > "$work/out"; then
  fail "differing folders passed"
fi
grep -qx "gone_en@1x.png: only before" "$work/out" || fail "missing picture not listed: $(cat "$work/out")"
grep -qx "new_en@1x.png: only after" "$work/out" || fail "new picture not listed: $(cat "$work/out")"
grep -qx "sized_en@1x.png: 80×60 before, 60×60 after" "$work/out" || fail "size change not listed: $(cat "$work/out")"
grep -Eq "^turned_en@1x.png: [0-9]+ of 4800 pixels differ$" "$work/out" || fail "redrawn picture not listed: $(cat "$work/out")"
grep -q "^same_en@1x.png" "$work/out" && fail "an identical picture was listed"
grep -qx "4 of 5 pictures differ" "$work/out" || fail "unexpected summary: $(cat "$work/out")"

set +e
"$diff_tool" "$work/before" > /dev/null 2>&1; usage=$?
"$diff_tool" "$work/before" "$work/nowhere" > /dev/null 2>&1; missing=$?
set -e
[[ $usage == 2 && $missing == 2 ]] || fail "usage errors exit $usage and $missing, not 2"
echo "gallery_diff_test: passed"
