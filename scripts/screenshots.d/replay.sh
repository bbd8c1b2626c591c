# The run played by hand in the window (tests/fixtures/replays/window-level1.rec) replayed in the
# window, stopped in the middle of the fight.
set -euo pipefail
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$BIN" play --replay "$ROOT/tests/fixtures/replays/window-level1.rec" --frames 600 \
  --screenshot "$OUT/replay-window-level1.png" >/dev/null 2>&1
