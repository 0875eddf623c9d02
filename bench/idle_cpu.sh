#!/usr/bin/env bash
# The CPU an idle main screen costs: the game in its own Xvfb on Mesa's software driver, left on the
# main screen, sampled from /proc over 10 s after it settles. The X server's share is printed too, since
# each shown frame is copied into it.
#   bash bench/idle_cpu.sh [build/release/apps/dinoherd/dinoherd] [extra game flags...]
set -euo pipefail
program=${1:-build/release/apps/dinoherd/dinoherd}
shift || true
[[ -x "$program" ]] || { echo "idle_cpu: no $program (cmake --build --preset release)" >&2; exit 1; }
settle=5
window=10
data=$(mktemp -d)
pid=""
server=""
# xvfb-run passes no signal on: the game and its server are ended by their own ids.
trap 'kill $pid $server "$game" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$data"' EXIT

env -u WAYLAND_DISPLAY LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run --auto-servernum --server-args="-screen 0 540x960x24 -nolisten tcp" \
  "$program" --data-dir "$data" "$@" >"$data/out.txt" 2>&1 &
game=$!
sleep "$settle"
# xvfb-run is the parent of both the server and the game.
pid=$(pgrep -P "$game" -x "$(basename "$program" | cut -c1-15)" || true)
server=$(pgrep -P "$game" -x Xvfb || true)
[[ -n "$pid" && -d /proc/$pid ]] || { echo "idle_cpu: the game did not start" >&2; cat "$data/out.txt" >&2; exit 1; }

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
game0=$(ticks "$pid")
server0=$([[ -n "$server" ]] && ticks "$server" || echo 0)
sleep "$window"
[[ -d /proc/$pid ]] || { echo "idle_cpu: the game ended early" >&2; cat "$data/out.txt" >&2; exit 1; }
game1=$(ticks "$pid")
server1=$([[ -n "$server" ]] && ticks "$server" || echo 0)
awk -v t="$((game1 - game0))" -v hz="$hz" -v w="$window" 'BEGIN { printf "figure idle_main_cpu %.1f percent_of_a_core\n", 100 * t / hz / w }'
awk -v t="$((server1 - server0))" -v hz="$hz" -v w="$window" 'BEGIN { printf "figure idle_main_xserver_cpu %.1f percent_of_a_core\n", 100 * t / hz / w }'
