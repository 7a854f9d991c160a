#!/usr/bin/env bash
# Installs the Debian packages that one or more tasks need; only missing packages are
# installed. Run as root or as a user with sudo.
#
#   scripts/install-deps.sh [GROUP...]      (default: run)
#
#   run      build and play the game (make run)
#   test     run, plus what the tests, fuzzers and benchmarks need (make test)
#   package  run, plus what building the Debian package needs (make package)
#   assets   what redrawing the committed pictures, glyphs and icons needs
#   --list GROUP...   prints the packages of the groups and installs nothing
set -euo pipefail

RUN=(
    # compiler and build tools
    build-essential cmake ninja-build pkg-config
    # window, OpenGL, GLU, GLUT (Mesa's software renderer works without a GPU)
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libx11-dev libpng-dev
    # desktop services: file chooser, text entry, document opener, clipboard
    zenity xdg-utils xclip
)
TEST=(
    "${RUN[@]}"
    # unit tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # the real window under a private X server, driven and read back
    xvfb xauth xdotool x11-utils x11-apps imagemagick python3 python3-pil
    # a real window manager for the tests of closing the window and of its identity
    openbox wmctrl
    # fuzzers (libFuzzer with sanitizers), and the format check of the sources
    clang libclang-rt-14-dev clang-format-14
    # engine tests: a second Xiangqi engine as opponent and referee, XBoard and its adapters
    fairy-stockfish xboard polyglot uci2wb
    # the installed game and its package: menu entry, AppStream record, manual pages
    desktop-file-utils appstream man-db dpkg-dev file shared-mime-info
)
PACKAGE=(
    "${RUN[@]}"
    # dpkg-shlibdeps works out the library dependencies; CPack finds the programs with file;
    # lintian checks the package
    dpkg-dev file lintian
)
ASSETS=(
    python3 python3-pil
    # the faces the pictures and the move-list glyphs are drawn from
    fonts-arphic-ukai xfonts-wqy
    # the faces of the controls' text at two and three times its size
    fonts-liberation2 fonts-arphic-uming
)

list_only=0
if [ "${1:-}" = "--list" ]; then
    list_only=1
    shift
fi
[ $# -gt 0 ] || set -- run

wanted=()
for group in "$@"; do
    case "$group" in
    run) wanted+=("${RUN[@]}") ;;
    test) wanted+=("${TEST[@]}") ;;
    package) wanted+=("${PACKAGE[@]}") ;;
    assets) wanted+=("${ASSETS[@]}") ;;
    *)
        echo "install-deps: unknown group '$group' (run, test, package, assets)" >&2
        exit 2
        ;;
    esac
done
# Each package once, in the order first named.
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | awk '!seen[$0]++')

if [ $list_only -eq 1 ]; then
    printf '%s\n' "${wanted[@]}"
    exit 0
fi

# One query for all of them: this runs before every `make run`.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
    awk '$2 == "install" && $3 == "ok" && $4 == "installed" { sub(/:.*/, "", $1); print $1 }')
missing=()
for p in "${wanted[@]}"; do
    found=0
    for q in "${installed[@]}"; do
        if [ "$p" = "$q" ]; then
            found=1
            break
        fi
    done
    [ $found -eq 1 ] || missing+=("$p")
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
