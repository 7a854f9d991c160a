#!/usr/bin/env bash
# Runs a command on a private Xvfb display (640x480 windows fit on a 1024x768 screen).
# Usage: with-xvfb.sh [--screen WxHxD] command [args...]
set -euo pipefail

SCREEN="1024x768x24"
if [ "${1:-}" = "--screen" ]; then
    SCREEN="$2"
    shift 2
fi

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "with-xvfb: Xvfb is not installed (run scripts/install-deps.sh)" >&2
    exit 1
fi

fdfile=$(mktemp)
exec 3>"$fdfile"
# -noreset: the server would otherwise start afresh each time its last client leaves (after
# the readiness check below, or between two tests), refusing connections while it does.
Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp -noreset +extension GLX >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$fdfile"; }
trap cleanup EXIT

for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
done
if [ ! -s "$fdfile" ]; then
    echo "with-xvfb: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$fdfile")"
# Wait until the server really answers: on a busy machine the first connections can be
# refused for a moment after it has announced its display.
if command -v xdpyinfo >/dev/null 2>&1; then
    for _ in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.05
    done
fi
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
