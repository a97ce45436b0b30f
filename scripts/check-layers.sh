#!/usr/bin/env bash
# Fails, naming the file, its layer and the layer it reaches, when a source includes a folder that
# lies above its own in the top CMakeLists.txt's ESTORNOS_DIRS (the layers from the bottom up).
# The build refuses such an include too (each layer's library exports only its own include root);
# this names the layers plainly, before a long build.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t layers < <(awk '/^set\(ESTORNOS_DIRS/{on=1; next} on && /\)/{exit} on{print $1}' CMakeLists.txt)
declare -A rank prefix_rank
for i in "${!layers[@]}"; do
  dir=${layers[$i]}
  rank[$dir]=$i
  case $dir in
    schema) prefix_rank[kavroserver]=$i ;;
    src/*) prefix_rank[$(basename "$dir")]=$i ;;
  esac
done
bad=0
for dir in "${layers[@]}"; do
  [ -d "$dir" ] || continue
  case $dir in src/* | schema) ;; *) continue ;; esac
  own=${rank[$dir]}
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$text")
    [ -n "${prefix_rank[$target]:-}" ] || continue
    if [ "${prefix_rank[$target]}" -gt "$own" ]; then
      echo "$file:$line: layer $dir includes \"$target/\", of the layer ${layers[${prefix_rank[$target]}]} above it" >&2
      bad=1
    fi
  done < <(grep -rnE '^#include "[^/"]+/' "$dir" --include='*.cpp' --include='*.h' --include='*.c' || true)
done
if [ "$bad" -ne 0 ]; then
  echo "A layer includes only the layers below it (README.md, Architecture)." >&2
  exit 1
fi
echo "Layers: ${#layers[@]} folders, no include climbs."
