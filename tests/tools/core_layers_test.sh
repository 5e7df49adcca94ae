#!/usr/bin/env bash
# The core's folders are layers: a file includes headers of its own folder and
# of the folders below it, never of one above, so no two folders include each
# other, directly or through others. Lowest first.
set -euo pipefail
core=$1
layers=(work params mesh photo render formats kinds build)
rank() { local i; for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && echo "$i" && return; done; echo -1; }

failed=0
for dir in "$core"/*/; do
  folder=$(basename "$dir")
  own=$(rank "$folder")
  if ((own < 0)); then echo "FAIL: $folder is not one of the layers: ${layers[*]}" >&2; failed=1; continue; fi
  while IFS=: read -r file included; do
    to=$(rank "$included")
    if ((to < 0 || to > own)); then
      echo "FAIL: ${file#"$core"/} includes core/$included/, which is not below $folder" >&2
      failed=1
    fi
  done < <(grep -o '#include "core/[a-z_]*/' -r "$dir" | sed 's|#include "core/||; s|/$||')
done
if [[ -n $(find "$core" -maxdepth 1 -type f) ]]; then
  echo "FAIL: files at the top of the core, outside every layer" >&2; failed=1
fi
((failed == 0)) && echo "core layers: no include runs upwards"
exit "$failed"
