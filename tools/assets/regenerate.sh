#!/usr/bin/env bash
# Redraws every committed picture: the board and pieces, the move-list glyphs, the large
# text of the controls and the icons (drawn from the pieces, so after them). Installs what the
# generators need first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-deps.sh" assets
/usr/bin/python3 "$here/make_gfx.py"
/usr/bin/python3 "$here/make_glyphs.py"
/usr/bin/python3 "$here/make_large_text.py"
/usr/bin/python3 "$here/make_icons.py"
