#!/usr/bin/env bash
# The render benchmark in its own Xvfb (a free display number of its own) on Mesa's software driver,
# as CI and this machine have no GPU. Prints the program's "figure" lines.
#   bash bench/render_frame.sh [build/release/bench/render_frame]
set -euo pipefail
program=${1:-build/release/bench/render_frame}
[[ -x "$program" ]] || { echo "render_frame: no $program (cmake --build --preset release)" >&2; exit 1; }
exec env -u WAYLAND_DISPLAY LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run --auto-servernum --server-args="-screen 0 540x960x24 -nolisten tcp" "$program"
