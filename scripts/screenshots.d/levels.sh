# The start view of every shipped level, rendered offscreen after a few seconds of play.
set -euo pipefail
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
# A returning player, who answered the ad consent question in an earlier session.
"$BIN" play --headless --level 1 --seconds 1 --data-dir "$tmp" >/dev/null
for n in 1 2 3 4 5; do
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$BIN" play --level "$n" --data-dir "$tmp" --screenshot "$OUT/level$n-start.png" --frames 240 >/dev/null
done
