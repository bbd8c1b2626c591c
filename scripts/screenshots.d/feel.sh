# Combat feel: the crosshair and the cues over a real fight in level 1, the guard close in front and
# an autopilot shooting at him: a hit, a headshot (its "+20" rising), low health (the red edge) and
# a reload (the ring round the crosshair); the first wave's banner with the enemies left, and the
# touch USE button while the view is on a friendly sergeant.
set -euo pipefail
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
shot() {  # shot KIND FRAMES
  local kind=$1 frames=$2
  cp -r "$ROOT/content" "$tmp/$kind"
  python3 "$ROOT/scripts/screenshots.d/look-content.py" "$tmp/$kind" --closeup
  python3 "$ROOT/scripts/screenshots.d/feel-content.py" "$tmp/$kind" "$kind"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$BIN" play --content "$tmp/$kind" --data-dir "$tmp/data-$kind" --level 1 \
    --screenshot "$OUT/feel-$kind.png" --frames "$frames" >/dev/null
}
shot hit "${FEEL_HIT_FRAMES:-200}"
shot headshot "${FEEL_HEADSHOT_FRAMES:-200}"
shot lowhealth "${FEEL_LOW_FRAMES:-140}"
shot reload "${FEEL_RELOAD_FRAMES:-240}"
shot banner "${FEEL_BANNER_FRAMES:-100}"
shot use "${FEEL_USE_FRAMES:-150}"
