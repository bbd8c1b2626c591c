# The in-mission HUD as a returning player sees it (briefing already read): health, the drawn
# pistol's ammunition, the pause button and the touch buttons, with no level-jump button.
set -euo pipefail
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
# A short headless run stores that the briefing was shown.
"$BIN" play --headless --level 1 --data-dir "$tmp" --seconds 4 >/dev/null
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$BIN" play --level 1 --data-dir "$tmp" --screenshot "$OUT/mission-hud.png" --frames 420 >/dev/null
