# The soldiers' tactics as F4 draws them in level 1: the first guard close in front (as in the
# look-soldier picture) is shot at, and a moment later the picture shows the cover candidates he
# weighs (blue hidden from the player, orange seen), with his sight lines and markers. Played in a
# real window on a virtual display by play-window, the briefing left out, F4 pressed and the pistol
# fired as a player would.
set -euo pipefail
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
TOOL=${PLAY_WINDOW:-}
for candidate in "$ROOT/../shared/tools/play-window" /work/shared/tools/play-window; do
  [ -z "$TOOL" ] && [ -x "$candidate" ] && TOOL=$candidate
done
[ -n "$TOOL" ] || { echo "tactics: play-window not found; set PLAY_WINDOW" >&2; exit 2; }
# A returning player, who answered the ad consent question in an earlier session.
"$BIN" play --headless --level 1 --seconds 1 --data-dir "$tmp/data" >/dev/null
cp -r "$ROOT/content" "$tmp/content"
python3 "$ROOT/scripts/screenshots.d/look-content.py" "$tmp/content" --closeup
# Aim a little right onto the guard and fire a few times, taking a picture after each shot; the
# window plays in real time, so the moment he weighs cover differs from run to run: the picture kept
# is the one with the most of the candidates' orange in it.
printf 'wait 1\nkey F4\nwait 1\ndrag 600 500 625 520 5\nkey f\nwait 0.3\nshot t1\nkey f\nwait 0.3\nshot t2\nkey f\nwait 0.3\nshot t3\nkey f\nwait 0.4\nshot t4\nwait 0.4\nshot t5\n' |
  SIZE=1280x720 "$TOOL" "$tmp/out" "$BIN" --content "$tmp/content" --level 1 --seed 1 --data-dir "$tmp/data" >/dev/null
best=""; most=-1
for f in "$tmp"/out/t*.png; do
  n=$(convert "$f" -fuzz 6% -fill white -opaque "#FF4C00" -fill black +opaque white -format "%[fx:int(mean*w*h)]" info:)
  if [ "$n" -gt "$most" ]; then most=$n; best=$f; fi
done
cp "$best" "$OUT/tactics-level1.png"
