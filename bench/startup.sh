#!/usr/bin/env bash
# Start-up: wall time from process start to the LoadingEnd event, headless, against the boot scene's
# 0.8 s wait. Headless the wait runs on the game clock, so the figure is the start-up work alone; in
# the window the real clock adds the wait itself.
#   bash bench/startup.sh [build/release/apps/dinoherd/dinoherd] [runs]
set -euo pipefail
game=${1:-build/release/apps/dinoherd/dinoherd}
runs=${2:-5}
best=""
for ((i = 0; i < runs; ++i)); do
  data=$(mktemp -d)
  start=$(date +%s.%N)
  "$game" --headless --frames 60 --data-dir "$data" >/dev/null 2>&1
  stamp=$(grep '"event":"LoadingEnd"' "$data/analytics.jsonl" | head -n 1 | sed 's/.*"time":"\([^"]*\)".*/\1/')
  rm -rf "$data"
  [[ -n "$stamp" ]] || { echo "startup: no LoadingEnd event" >&2; exit 1; }
  end=$(date -d "$stamp" +%s.%N)
  took=$(echo "$end - $start" | bc -l)
  echo "run $((i + 1)): LoadingEnd after $took s"
  if [[ -z "$best" ]] || (($(echo "$took < $best" | bc -l))); then best=$took; fi
done
printf 'figure startup_to_loading_end %.3f s\n' "$best"
