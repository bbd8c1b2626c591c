# The settings panel and its second page in the main menu, the settings opened from the pause
# screen, and the panel on a 4:3 screen (1024 x 768, where a 1280 x 720 window is made to fit) and on
# a 19.5:9 phone-shaped window. Played in a real window on a virtual display, by clicks.
set -euo pipefail
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
TOOL=${PLAY_WINDOW:-/work/shared/tools/play-window}
[ -x "$TOOL" ] || { echo "settings.sh: play-window not found; set PLAY_WINDOW" >&2; exit 2; }
# A returning player: the advert question answered and the first mission's message seen.
"$BIN" play --headless --level 1 --seconds 8 --data-dir "$tmp/data" >/dev/null

# at W H X Y [DX DY]: the screen pixel of canvas point (X, Y) from the canvas centre (reference
# 1920 x 1080, scaled by the geometric mean of the width and height ratios, as the canvas does) in a
# W x H window whose corner is at (DX, DY) on the screen (a smaller window opens centred).
at() {
  python3 -c "import math,sys; a=list(map(float,sys.argv[1:]))+[0,0]; w,h,x,y,dx,dy=a[:6]; s=math.sqrt(w/1920*h/1080); print(int(dx+w/2+x*s), int(dy+h/2-y*s))" "$@"
}
# The pause button: 90 canvas units in from the top right corner.
pause_at() {
  python3 -c "import math,sys; w,h=map(float,sys.argv[1:]); s=math.sqrt(w/1920*h/1080); print(int(w-90*s), int(90*s))" "$@"
}

menu_shots() {  # menu_shots SCREEN WINDOW SIZE-IT-GETS PREFIX
  local screen=$1 window=$2 got=$3 prefix=$4 w h dx dy
  w=${got%x*}; h=${got#*x}
  dx=$(( (${screen%x*} - w) / 2 )); dy=$(( (${screen#*x} - h) / 2 ))
  printf 'wait 3\nclick %s\nwait 1\nshot %s\nclick %s\nwait 1\nshot %s-more\n' \
    "$(at "$w" "$h" 0 -170 "$dx" "$dy")" "$prefix" "$(at "$w" "$h" 450 -370 "$dx" "$dy")" "$prefix" >"$tmp/actions"
  SIZE=$screen "$TOOL" "$tmp/out" "$BIN" --data-dir "$tmp/data" --window-size "$window" <"$tmp/actions" >/dev/null
}
menu_shots 1280x720 1280x720 1280x720 settings-panel
menu_shots 1024x768 1024x768 1024x768 settings-4x3
menu_shots 2340x1080 2340x1080 2340x1080 settings-19x9
# The default 1280 x 720 window on a 1024 x 768 display opens at 1024 x 576, all of it on the screen.
menu_shots 1024x768 1280x720 1024x576 settings-fit-1024x768

# From the pause screen of level 1.
printf 'wait 4\nclick %s\nwait 1\nclick %s\nwait 1\nshot settings-pause\n' \
  "$(pause_at 1280 720)" "$(at 1280 720 -430 -400)" >"$tmp/actions"
SIZE=1280x720 "$TOOL" "$tmp/out" "$BIN" --level 1 --data-dir "$tmp/data" <"$tmp/actions" >/dev/null

for f in settings-panel settings-panel-more settings-4x3 settings-4x3-more settings-19x9 settings-19x9-more \
  settings-fit-1024x768 settings-fit-1024x768-more settings-pause; do
  cp "$tmp/out/$f.png" "$OUT/$f.png"
done
