#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quendar need.
# Only missing packages are installed; run as root or as a user with sudo.
set -euo pipefail

PACKAGES=(
    # build
    build-essential cmake pkg-config
    # window, OpenGL, GLU, GLUT (Mesa's software renderer works without a GPU)
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri mesa-utils
    # tests
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-utils x11-apps imagemagick
    clang libclang-rt-14-dev
    # engine tests: a second Xiangqi engine as opponent and referee, XBoard and its adapters
    fairy-stockfish xboard polyglot uci2wb
    # desktop services: file chooser and document opener
    zenity xdg-utils
    # asset generators (pictures and glyph table)
    python3 python3-pil fonts-noto-cjk fonts-arphic-ukai xfonts-wqy
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
        exit 1
    fi
fi

echo "install-deps: installing ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
