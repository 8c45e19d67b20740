#!/bin/sh
# Stands in for curl in tests: keeps each run's arguments (one per line) and standard input
# in $RECORDING_CURL_DIR, numbered from 1, then lets the real curl make the request. The runs
# whose numbers are in the file fail_at there (separated by blanks) end as requests that got
# no response.
set -eu
dir=$RECORDING_CURL_DIR
# Runs at the same time each take a number of their own.
exec 9>>"$dir/count.lock"
flock 9
n=$(( $(cat "$dir/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$dir/count"
exec 9>&-
printf '%s\n' "$@" > "$dir/args.$n"
cat > "$dir/stdin.$n"
case " $(cat "$dir/fail_at" 2>/dev/null || true) " in
  *" $n "*) exit 7 ;;
esac
exec /usr/bin/curl "$@" < "$dir/stdin.$n"
