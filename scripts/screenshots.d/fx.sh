# Weapon effects over a real fight in level 1, the guard close in front and an autopilot shooting
# at him: a muzzle flash lighting the sand round it, the impacts of shots thrown wide (blood off the
# guard, dust off concrete and sand), and a guard falling as he dies (fx-flash.png, fx-impacts.png,
# fx-fall.png).
set -euo pipefail
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
# A returning player, who answered the ad consent question in an earlier session.
"$BIN" play --headless --level 1 --seconds 1 --data-dir "$tmp/data" >/dev/null
shot() {  # shot PICTURE KIND FRAMES
  local picture=$1 kind=$2 frames=$3
  rm -rf "$tmp/content" "$tmp/data-run"
  cp -r "$ROOT/content" "$tmp/content"
  python3 "$ROOT/scripts/screenshots.d/look-content.py" "$tmp/content" --closeup
  python3 "$ROOT/scripts/screenshots.d/feel-content.py" "$tmp/content" hit
  python3 "$ROOT/scripts/screenshots.d/fx-content.py" "$tmp/content" "$kind"
  cp -r "$tmp/data" "$tmp/data-run"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$BIN" play --content "$tmp/content" --data-dir "$tmp/data-run" --level 1 \
    --screenshot "$OUT/fx-$picture.png" --frames "$frames" >/dev/null
}
# The guards die of one hit in two of them: the flash frame has the body half way down.
shot flash fall "${FX_FLASH_FRAMES:-166}"
shot impacts impacts "${FX_IMPACTS_FRAMES:-200}"
shot fall fall "${FX_FALL_FRAMES:-163}"
