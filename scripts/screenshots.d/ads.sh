# The ad SDK's screens: the consent form at a first start, the banner on the main menu, an
# interstitial before a level loads (before and after its close button appears), and a rewarded video
# in the shop with its early-close warning. The interstitial and the video are reached in the real
# window under a virtual display, by clicks, as a player would (needs Xvfb, xdotool and ImageMagick).
set -euo pipefail
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
shoot() {  # shoot DATA OUTPUT FRAMES
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$BIN" play --data-dir "$1" --screenshot "$OUT/$2" --frames "$3" >/dev/null
}
shoot "$tmp/first" ads-consent.png 30
# A returning player: the consent question answered in an earlier session (no first-level grace).
"$BIN" play --headless --level 1 --seconds 1 --data-dir "$tmp/player" >/dev/null
shoot "$tmp/player" ads-banner.png 150

win="$ROOT/../shared/tools/play-window"
[ -x "$win" ] || win=/work/shared/tools/play-window
if ! command -v xdotool >/dev/null || ! command -v import >/dev/null || ! command -v Xvfb >/dev/null; then
  echo "screenshots ads: Xvfb, xdotool or ImageMagick missing; the interstitial and video pictures are skipped" >&2
  exit 0
fi
# Close button: top-right, a ninth of the screen's height a side (see AdSdk::LayoutFor).
"$win" "$tmp/window" "$BIN" --data-dir "$tmp/player" <<'ACTIONS'
wait 2
click 640 346
wait 2
click 1106 630
wait 1
shot ads-interstitial
wait 3
shot ads-interstitial-close
click 1216 64
wait 1
ACTIONS
cp "$tmp/window/ads-interstitial.png" "$tmp/window/ads-interstitial-close.png" "$OUT/"
"$win" "$tmp/window2" "$BIN" --data-dir "$tmp/player" <<'ACTIONS'
wait 2
click 640 346
wait 2
click 166 630
wait 2
click 926 46
wait 4
shot ads-rewarded
click 1216 64
wait 1
shot ads-rewarded-close-warning
ACTIONS
cp "$tmp/window2/ads-rewarded.png" "$tmp/window2/ads-rewarded-close-warning.png" "$OUT/"
