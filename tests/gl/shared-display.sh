#!/usr/bin/env bash
# One private Xvfb display shared by the GL tests, each of which is a process of its own with
# its own window (the tests read back their own buffers and send their events to the
# application directly, so windows on one screen do not disturb one another).
#
#   shared-display.sh start STATE     starts the server (ending one a stopped run left) and
#                                     writes its display and process id to STATE
#   shared-display.sh stop STATE      ends it
#   shared-display.sh run STATE CMD   runs CMD on it (without STATE: as it is, e.g. to list
#                                     the tests of a binary at build time)
set -euo pipefail
action=$1 state=$2
shift 2

stop() {
    if [ -s "$state" ]; then
        read -r _ pid <"$state" || true
        if [ -n "${pid:-}" ] && [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = "Xvfb" ]; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 1 100); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.05
            done
        fi
    fi
    rm -f "$state"
}

case "$action" in
start)
    stop
    mkdir -p "$(dirname "$state")"
    fdfile=$(mktemp)
    trap 'rm -f "$fdfile"' EXIT
    # A session of its own and no inherited output: CTest waits for the test's output to end.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset +extension GLX \
        3>"$fdfile" </dev/null >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 200); do
        [ -s "$fdfile" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -s "$fdfile" ]; then
        echo "shared-display: Xvfb did not start" >&2
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    display=":$(head -n1 "$fdfile")"
    for _ in $(seq 1 100); do
        DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
        sleep 0.05
    done
    echo "$display $pid" >"$state"
    echo "shared display $display (Xvfb $pid)"
    ;;
stop)
    stop
    ;;
run)
    if [ -s "$state" ]; then
        read -r display _ <"$state"
        export DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1
    fi
    exec "$@"
    ;;
*)
    echo "shared-display: unknown action '$action' (start, stop, run)" >&2
    exit 2
    ;;
esac
