# The main menu's cross-promotion box showing pictures with transparency (a grey picture with a
# clear colour, a palette with a half-clear entry, a 16-bit picture with a clear colour), served by
# a local web server; a picture cut short beside them is refused with a line and never shown.
set -euo pipefail
tmp=$(mktemp -d)
# A returning player, who answered the ad consent question in an earlier session.
"$BIN" play --headless --level 1 --seconds 1 --data-dir "$tmp/data" >/dev/null
pictures="$ROOT/tests/fixtures/promo"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$tmp" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$tmp"' EXIT
cp "$pictures"/*.png "$tmp/"
for i in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
  sleep 0.1
done
for picture in grey-key palette-alpha deep-key; do
  cat >"$tmp/$picture.json" <<JSON
{"apps": [{"packageId": "com.vantrel.cut", "imageUrl": "http://127.0.0.1:$port/cut.png", "destinationUrl": "https://store.example/cut"},
          {"packageId": "com.vantrel.$picture", "imageUrl": "http://127.0.0.1:$port/$picture.png", "destinationUrl": "https://store.example/$picture"}]}
JSON
  rm -rf "$tmp/data"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$BIN" play --data-dir "$tmp/data" --promo-url "http://127.0.0.1:$port/$picture.json" \
    --screenshot "$OUT/promo-$picture.png" --frames 150 >"$tmp/$picture.log" 2>&1
  grep -q "cut.png: PNG tEXt chunk at byte 33 is cut short" "$tmp/$picture.log" ||
    { echo "promo: no line for the cut picture"; cat "$tmp/$picture.log"; exit 1; }
done
