#!/usr/bin/env bash
# Pictures of the night demo's day report for docs/night.md: the night's
# index and one store's page, as headless Chromium draws them.
#   scripts/screenshots.sh [DEMO_DIR]   (default: ./night-demo-run)
# Runs scripts/night-demo.sh into DEMO_DIR first when it holds no report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demo=${1:-$root/night-demo-run}
night=$demo/night/19880105
[ -f "$night/index.html" ] || "$root/scripts/night-demo.sh" "$demo" >/dev/null
browser=${KV_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[ -n "$browser" ] || { echo "screenshots.sh: no Chromium (apt-get install chromium)" >&2; exit 1; }
out=$root/docs/images
mkdir -p "$out"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT

# shot PAGE PNG HEIGHT: the top of the page, 900 CSS pixels wide, nothing
# fetched, no profile of the user's.
shot() {
  "$browser" --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions \
    --user-data-dir="$profile" --host-resolver-rules="MAP * ~NOTFOUND" --hide-scrollbars \
    --window-size="900,$3" --screenshot="$profile/shot.png" "file://$1" >/dev/null 2>&1
  [ -s "$profile/shot.png" ] || { echo "screenshots.sh: Chromium drew nothing of $1" >&2; exit 1; }
  # At most 256 colours: a third of the size, the same to the eye.
  python3 "$root/scripts/png_palette.py" "$profile/shot.png" "$2"
  echo "  $2 ($(wc -c <"$2") bytes)"
}

echo "=== the day report of $night"
shot "$night/index.html" "$out/night-index.png" 1500
shot "$night/store-03.html" "$out/night-store.png" 2600
