#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SEED_DIR SECONDS: fuzz from the committed seeds in a scratch corpus.
set -euo pipefail
fuzzer=$1 seeds=$2 seconds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
if [ -d "$seeds" ]; then cp -r "$seeds"/. "$work/corpus/" 2>/dev/null || true; fi
cd "$work"
"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" corpus 2>&1 | tail -n 25
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
    echo "fuzzer failed; reproducer:" >&2
    ls -l "$work/artifacts" >&2
    for f in "$work"/artifacts/*; do [ -f "$f" ] && xxd "$f" | head -n 20 >&2; done
fi
exit "$status"
