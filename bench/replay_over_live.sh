#!/usr/bin/env bash
# A headless replay against the live headless run of the same match (goal: at most 1.05): the wall
# time of the whole run, start-up included, best of five, for a ten-herd match.
#   bash bench/replay_over_live.sh [build/release/apps/dinoherd/dinoherd] [runs]
set -euo pipefail
game=${1:-build/release/apps/dinoherd/dinoherd}
runs=${2:-5}
[[ -x $game ]] || { echo "replay_over_live: build the release preset first ($game is missing)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
match=(--headless --matches 1 --herds 10 --seed 7 --log-level error)
"$game" "${match[@]}" --data-dir "$work/recorded" --record "$work/match.replay" >/dev/null

seconds() {  # wall time of one run of the command
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
best() { sort -g | head -n 1; }
live=$(for ((i = 0; i < runs; ++i)); do rm -rf "$work/live"; seconds "$game" "${match[@]}" --data-dir "$work/live"; done | best)
replay=$(for ((i = 0; i < runs; ++i)); do seconds "$game" --replay "$work/match.replay" --headless; done | best)
printf 'replay_over_live: live %.3f s, replay %.3f s (best of %d)\n' "$live" "$replay" "$runs"
printf 'figure replay_over_live %.3f ratio\n' "$(echo "$replay / $live" | bc -l)"
