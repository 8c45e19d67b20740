#!/usr/bin/env bash
# songhop.exe and tracklift.exe as users run them, under wine, against fakeweb (a Linux
# program of the Linux build, on the same loopback); where the result must be the one the
# Linux programs give, the Linux programs of that build run beside them.
# Usage: programs_test.sh CASE SONGHOP_EXE TRACKLIFT_EXE VERSIONED_EXE
#   CASE: sample_songhop, sample_tracklift, saved_credentials, windows_names or chrome_places
#   VERSIONED_EXE: a Windows program with a browser's version resource that is no browser
# The Linux build is $TUNEBRIDGE_LINUX_BUILD (scripts/test-windows sets it).
set -euo pipefail
test_case=$1 songhop_exe=$2 tracklift_exe=$3 versioned_exe=$4
linux=${TUNEBRIDGE_LINUX_BUILD:?"the Linux build folder (scripts/test-windows sets it)"}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
fakeweb_pid=""
cleanup() {
  if [ -n "$fakeweb_pid" ]; then
    kill "$fakeweb_pid" 2>/dev/null || true
    wait "$fakeweb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# A fakeweb of this test's own, and the settings that point the programs at it.
start_fakeweb() {
  "$linux/fakeweb/fakeweb" --catalogue "$1" >"$work/fakeweb.out" 2>"$work/fakeweb.err" &
  fakeweb_pid=$!
  local base=""
  for _ in $(seq 100); do
    base=$(head -n 1 "$work/fakeweb.out" 2>/dev/null || true)
    [ -n "$base" ] && break
    sleep 0.1
  done
  [ -n "$base" ] || fail "fakeweb did not start: $(cat "$work/fakeweb.err")"
  eval "$("$linux/fakeweb/fakeweb" --print-env "$base")"
}

client="0f4e5a7c9b2d4e1fa3c6b8d0e2f41357:7d1c3b5a9e8f4d2c6b0a1e3f5d7c9b2a"
playlist() { echo "https://open.spotify.com/playlist/$1"; }

# A portable copy of a program of the build (with its companion folder, if it has one) in
# folder: its saved values and caches stay there.
portable_copy() {
  local program=$1 folder=$2 from
  from=$(dirname "$program")
  mkdir -p "$folder"
  cp "$program" "$from/portable" "$folder/"
  if [ -d "$from/tracklift_companion" ]; then cp -P -r "$from/tracklift_companion" "$folder/"; fi
}

# Runs a program (wine for a .exe) from a start folder; its output in $work/last.out, its
# status in $status. Standard input is no terminal: the programs print plain lines.
status=0
run_in() {
  local start=$1 program=$2
  shift 2
  mkdir -p "$start"
  local runner=()
  case "$program" in *.exe) runner=(wine) ;; esac
  status=0
  (cd "$start" && timeout 300 "${runner[@]}" "$program" "$@" </dev/null >"$work/last.out" 2>&1) || status=$?
}

expect_status() {
  [ "$status" -eq "$1" ] || fail "$2: status $status, not $1; it printed:"$'\n'"$(cat "$work/last.out")"
}

# The same bytes in the file of both start folders.
same_file() {
  [ -f "$1/$3" ] || fail "$1/$3 is missing"
  [ -f "$2/$3" ] || fail "$2/$3 is missing"
  cmp -s "$1/$3" "$2/$3" || fail "$3 differs:"$'\n'"$(diff "$1/$3" "$2/$3" || true)"
}

line_count() { awk 'END { print NR }' "$1"; }

# Both programs, from copies of their own, on one playlist; the result files and the sheet
# must be the same. Extra arguments: for the Linux program, then "--", for the Windows one.
linux_and_windows_agree() {
  local name=$1 linux_program=$2 windows_program=$3 list=$4 title=$5 found=$6
  shift 6
  local linux_args=() windows_args=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do linux_args+=("$1"); shift; done
  [ "$#" -gt 0 ] && shift
  windows_args=("$@")
  portable_copy "$linux_program" "$work/$name/linux-copy"
  portable_copy "$windows_program" "$work/$name/windows-copy"
  run_in "$work/$name/linux" "$work/$name/linux-copy/$(basename "$linux_program")" \
    "$(playlist "$list")" --client "$client" "${linux_args[@]}"
  expect_status 0 "the Linux $name"
  run_in "$work/$name/windows" "$work/$name/windows-copy/$(basename "$windows_program")" \
    "$(playlist "$list")" --client "$client" "${windows_args[@]}"
  expect_status 0 "the Windows $name"
  for file in "${title}_converted.txt" "${title}_failed.txt" "${title}_report.csv"; do
    same_file "$work/$name/linux" "$work/$name/windows" "$file"
  done
  local count
  count=$(line_count "$work/$name/windows/${title}_converted.txt")
  [ "$count" -eq "$found" ] \
    || fail "$name: $count songs found, not $found"
}

case "$test_case" in
sample_songhop)
  start_fakeweb "$source_dir/fakeweb/catalogue/sample.json"
  # Every road of the converter (caches, UPCs, soundtracks, ISRCs, long track lists), and the demo's.
  linux_and_windows_agree every_road "$linux/songhop/songhop" "$songhop_exe" Cf5KZnUqOmYrKfdWH8XPzm "Every Road" 13
  linux_and_windows_agree road_trip "$linux/songhop/songhop" "$songhop_exe" Ct0vCvU3cYyOGPM6rTLZ5s "Road Trip" 7
  ;;

sample_tracklift)
  # Covers compared by companion_server.exe, which tracklift.exe starts. No browser runs
  # under wine, so both programs are given a program that tells a browser's version and is
  # none: the songs that only the site search finds are "could not be checked" on both.
  start_fakeweb "$source_dir/fakeweb/catalogue/sample.json"
  export COMPANION_PORT=45701
  printf '#!/bin/sh\n[ "$1" = --version ] && echo "Chromium 156.0.8078.149"\nexit 1\n' >"$work/no-browser"
  chmod +x "$work/no-browser"
  windows_browser="Z:$versioned_exe"
  linux_and_windows_agree saavn_trip "$linux/tracklift/tracklift" "$tracklift_exe" KWZ2CgBJ5gXmb43fjPoawm \
    "Saavn Trip" 5 --chrome-exe-path "$work/no-browser" -- --chrome-exe-path "$windows_browser"
  grep -q "2 songs could not be checked" "$work/last.out" || fail "the site search songs: $(cat "$work/last.out")"
  linux_and_windows_agree every_saavn_road "$linux/tracklift/tracklift" "$tracklift_exe" T6BDA11lwBnAhUvmuH3ppG \
    "Every Saavn Road" 17 --chrome-exe-path "$work/no-browser" -- --chrome-exe-path "$windows_browser"
  # The covers it compared were kept, and no companion outlived the run.
  ls "$work/every_saavn_road/windows-copy/sources_tracklift/covers/jiosaavn" | grep -q . \
    || fail "no JioSaavn cover was kept"
  if (exec 3<>"/dev/tcp/127.0.0.1/$COMPANION_PORT") 2>/dev/null; then fail "a companion server outlived its run"; fi
  ;;

saved_credentials)
  # The token and client sealed for the user (DPAPI) by one run, read back by the next.
  start_fakeweb "$source_dir/fakeweb/catalogue/sample.json"
  portable_copy "$songhop_exe" "$work/copy"
  run_in "$work/first" "$work/copy/songhop.exe" "$(playlist Ct0vCvU3cYyOGPM6rTLZ5s)" --client "$client"
  expect_status 0 "the run that saves"
  for file in spotify_token spotify_client; do
    [ -s "$work/copy/$file" ] || fail "$file was not saved"
    if grep -aq -e "${client%%:*}" -e "${client##*:}" -e "Bearer" "$work/copy/$file"; then
      fail "$file holds the client in the clear"
    fi
  done
  run_in "$work/second" "$work/copy/songhop.exe" "$(playlist Ct0vCvU3cYyOGPM6rTLZ5s)"
  expect_status 0 "the run with the saved token"
  same_file "$work/first" "$work/second" "Road Trip_converted.txt"
  # Without the token, the saved client makes a new one.
  rm "$work/copy/spotify_token"
  run_in "$work/third" "$work/copy/songhop.exe" "$(playlist Ct0vCvU3cYyOGPM6rTLZ5s)"
  expect_status 0 "the run with the saved client"
  same_file "$work/first" "$work/third" "Road Trip_converted.txt"
  [ -s "$work/copy/spotify_token" ] || fail "the new token was not saved"
  # What was sealed for one user is no secret to be read: a damaged file is refused, not used.
  printf 'garbage' >"$work/copy/spotify_token"
  printf 'garbage' >"$work/copy/spotify_client"
  run_in "$work/fourth" "$work/copy/songhop.exe" "$(playlist Ct0vCvU3cYyOGPM6rTLZ5s)"
  expect_status 1 "the run with damaged saved values"
  ;;

windows_names)
  # Playlist names that Windows would take for devices, or could not keep as file names, from
  # a copy and a start folder whose paths hold blanks, quotes and letters beyond ASCII.
  start_fakeweb "$source_dir/tests/windows/windows_names_catalogue.json"
  copy="$work/Pro gramme ü 日本"
  start="$work/Start 'ä' ☂"
  portable_copy "$songhop_exe" "$copy"
  for n in 01 02 03 04 05 06 07 08 09; do
    run_in "$start" "$copy/songhop.exe" "$(playlist "WindowsNamesPlaylist$n")" --client "$client"
    expect_status 0 "playlist $n"
  done
  expected=(
    "_AUX.mix" "_con" "_NUL .b" "_COM1.tape" "Dots and spaces. ._" "Forbidden _________ chars"
    "Line__break _[31mred_" "Café 日本 Ünïcödé" "_LPT9"
  )
  listed=$(cd "$start" && ls -1 | LC_ALL=C sort)
  wanted=$(for name in "${expected[@]}"; do
    # No failed file: every song was found.
    for ending in _converted.txt _report.html _report.csv; do echo "$name$ending"; done
  done | LC_ALL=C sort)
  [ "$listed" = "$wanted" ] || fail "the result files:"$'\n'"$(diff <(echo "$wanted") <(echo "$listed") || true)"
  for name in "${expected[@]}"; do
    [ "$(cat "$start/${name}_converted.txt")" = \
      "https://open.spotify.com/track/WindowsNamesTrackAAAA1|https://www.deezer.com/track/510001" ] \
      || fail "${name}_converted.txt: $(cat "$start/${name}_converted.txt")"
  done
  ;;

chrome_places)
  # Without --chrome-exe-path, Chrome is looked for where its installer puts it; the one
  # installed for this user alone (%LOCALAPPDATA%) is found too. No run gets further than an
  # unreachable Spotify.
  export SPOTIFY_API_URL=http://127.0.0.1:9 SPOTIFY_ACCOUNTS_URL=http://127.0.0.1:9 CONNECTIVITY_URL=http://127.0.0.1:9
  portable_copy "$tracklift_exe" "$work/copy"
  run_in "$work/start" "$work/copy/tracklift.exe" "$(playlist ttXuBs6yXxiq2u0clUchqh)" --client "$client"
  expect_status 1 "the run without Chrome"
  grep -q 'Chrome Browser was not found at C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe' \
    "$work/last.out" || fail "the message without Chrome: $(cat "$work/last.out")"
  user_chrome="$(winepath -u 'C:\users' | tr -d '\r')/$(id -un)/AppData/Local/Google/Chrome/Application"
  [ ! -e "$user_chrome" ] || fail "$user_chrome is there already"
  mkdir -p "$user_chrome"
  trap 'rm -rf "$(dirname "$(dirname "$user_chrome")")"; cleanup' EXIT
  cp "$versioned_exe" "$user_chrome/chrome.exe"
  run_in "$work/start" "$work/copy/tracklift.exe" "$(playlist ttXuBs6yXxiq2u0clUchqh)" --client "$client"
  expect_status 1 "the run with Chrome for this user"
  if grep -q "Chrome Browser" "$work/last.out"; then fail "Chrome for this user was not taken: $(cat "$work/last.out")"; fi
  ;;

*)
  fail "no such case: $test_case"
  ;;
esac
echo "ok: $test_case"
