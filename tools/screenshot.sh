#!/usr/bin/env bash
# screenshot.sh BUILD OUT.png: plays a few moves of the game built in BUILD on a private
# Xvfb display (a move of each side, then a piece held with its targets showing) and saves
# the window as a PNG picture.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD OUT.png" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
out=$(realpath -m "$2")
"$here/../scripts/with-xvfb.sh" /usr/bin/python3 "$here/screenshot.py" \
    "$build/quendar" "$build/run" "$out"
echo "screenshot: $out"
