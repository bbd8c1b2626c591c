# The look of the 3D view: every level's start view without the briefing over it, a soldier close
# up, the shop's turntable and the main menu. Each is rendered offscreen from a copy of the content
# changed only where the picture needs it (no briefing, the camera placed, the first scene).
set -euo pipefail
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
# A returning player, who answered the ad consent question in an earlier session.
"$BIN" play --headless --level 1 --seconds 1 --data-dir "$tmp/data" >/dev/null
shoot() {  # shoot CONTENT OUTPUT FRAMES [play arguments...]
  local content=$1 out=$2 frames=$3; shift 3
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$BIN" play --content "$content" --data-dir "$tmp/data" --screenshot "$OUT/$out" --frames "$frames" "$@" >/dev/null
}
cp -r "$ROOT/content" "$tmp/content"
python3 "$ROOT/scripts/screenshots.d/look-content.py" "$tmp/content"
for n in 1 2 3 4 5; do shoot "$tmp/content" "look-level$n.png" 240 --level "$n"; done
cp -r "$ROOT/content" "$tmp/closeup"
python3 "$ROOT/scripts/screenshots.d/look-content.py" "$tmp/closeup" --closeup
shoot "$tmp/closeup" look-soldier.png 150 --level 1
cp -r "$ROOT/content" "$tmp/shop"
python3 "$ROOT/scripts/screenshots.d/look-content.py" "$tmp/shop" --first WeaponSelection
shoot "$tmp/shop" look-shop.png 240
shoot "$ROOT/content" look-menu.png 240
