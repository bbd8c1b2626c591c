# The menus' popups and notices: the weapon warning (modal, its text wrapped in its box), the shop
# with the owned weapon's BUY greyed, and a due reminder's toast over the main menu.
set -euo pipefail
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
# A returning player, who answered the ad consent question in an earlier session.
"$BIN" play --headless --level 1 --seconds 1 --data-dir "$tmp/data" >/dev/null
shoot() {  # shoot CONTENT OUTPUT FRAMES
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$BIN" play --content "$1" --data-dir "$tmp/data" --screenshot "$OUT/$2" --frames "$3" >/dev/null
}
for picture in warning reminder; do
  cp -r "$ROOT/content" "$tmp/$picture"
  python3 "$ROOT/scripts/screenshots.d/menus-content.py" "$tmp/$picture" "$picture"
done
shoot "$tmp/warning" menus-weapon-warning.png 60
shoot "$tmp/reminder" menus-reminder-toast.png 60
cp -r "$ROOT/content" "$tmp/shop"
python3 "$ROOT/scripts/screenshots.d/look-content.py" "$tmp/shop" --first WeaponSelection
shoot "$tmp/shop" menus-shop-owned.png 120
