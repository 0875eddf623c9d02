#!/usr/bin/env bash
# The balance lab's parallel speed-up: matches per second of one plan on every core over the same
# plan on one core (goal: at least 0.8 times the cores). The plan plays three matches per core, each
# cut at 45 s of game time, so that every core has whole rounds of work.
#   bash bench/lab_speedup.sh [build/release/apps/dinoherd-lab/dinoherd-lab]
set -euo pipefail
lab=${1:-build/release/apps/dinoherd-lab/dinoherd-lab}
[[ -x $lab ]] || { echo "lab_speedup: build the release preset first ($lab is missing)" >&2; exit 1; }
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "{\"seeds\": $((3 * cores)), \"herds\": [3], \"frames\": 2700}" >"$work/plan.json"

rate() {  # matches per second of the plan on $1 processes
  "$lab" "$work/plan.json" --out "$work/out$1" --jobs "$1" 2>/dev/null |
    sed -n 's/.*(\([0-9.]*\) matches per second).*/\1/p'
}
one=$(rate 1)
all=$(rate "$cores")
echo "lab_speedup: $((3 * cores)) matches: $one matches/s on 1 process, $all on $cores (goal >= $(echo "0.8 * $cores" | bc -l | xargs printf '%.1f'))"
printf 'figure lab_speedup_all_cores %.2f ratio\n' "$(echo "$all / $one" | bc -l)"
