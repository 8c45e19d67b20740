#!/bin/sh
# Stands in for curl in tests: keeps each run's arguments (one per line) and standard input
# in $RECORDING_CURL_DIR, numbered from 1, then lets the real curl make the request. The run
# whose number is in the file fail_at there ends as a request that got no response.
set -eu
dir=$RECORDING_CURL_DIR
n=$(( $(cat "$dir/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$dir/count"
printf '%s\n' "$@" > "$dir/args.$n"
cat > "$dir/stdin.$n"
if [ "$(cat "$dir/fail_at" 2>/dev/null || true)" = "$n" ]; then exit 7; fi
exec /usr/bin/curl "$@" < "$dir/stdin.$n"
