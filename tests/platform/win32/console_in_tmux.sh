#!/usr/bin/env bash
# The Windows console in a real terminal: the test child runs under wine in tmux, which types
# the keys and shows the screen. Checked: UTF-8 text and the title, colours and erasing, the
# cursor's place, a secret typed without echo, a line in UTF-8, CTRL + P and CTRL + END read
# as the bytes a terminal sends; Ctrl+C as a stop request to a program that holds them.
# Usage: console_in_tmux.sh CHILD_EXE
set -euo pipefail
child="$1"
socket="tunebridge-console-$$"
session=win
tmux_() { tmux -L "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
screen() { tmux_ capture-pane -p -J -t "$session"; }
wait_for() {  # TEXT [SECONDS]
  local deadline=$((SECONDS + ${2:-30}))
  until screen | grep -qF -- "$1"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "no \"$1\" on the screen"; screen; return 1
    fi
    sleep 0.2
  done
}

tmux_ new-session -d -s "$session" -x 100 -y 30 "wine '$child' console; echo child-ended; sleep 60"
wait_for "secret:" 60
tmux_ send-keys -t "$session" -l "hunter2"
tmux_ send-keys -t "$session" Enter
wait_for "line:"
tmux_ send-keys -t "$session" -l "café line"
tmux_ send-keys -t "$session" Enter
wait_for "keys ready"
sleep 0.5
tmux_ send-keys -t "$session" C-p
sleep 0.3
tmux_ send-keys -t "$session" C-End
sleep 0.3
tmux_ send-keys -t "$session" -l "q"
wait_for "child-ended"
shown="$(screen)"
coloured="$(tmux_ capture-pane -p -e -t "$session")"
title="$(tmux_ display-message -p -t "$session" '#{pane_title}')"

grep -qF "terminal yes" <<<"$shown" || fail "the console is not taken for a terminal"
grep -qF "café 日本 █░ text" <<<"$shown" || fail "UTF-8 text is not shown as written"
grep -qF "kept line" <<<"$shown" || fail "a line after an erase is not shown"
grep -qF "erase me" <<<"$shown" && fail "an erased line is still shown"
grep -q $'\e\\[[0-9;]*106m *Paused' <<<"$coloured" || fail "the notice is not on light aqua"
row="$(grep -n "^abc cursor" <<<"$shown" | cut -d: -f1)"
grep -qF "abc cursor $((row - 1)),3" <<<"$shown" || fail "the cursor's place is not where the text left it"
grep -qF "hunter2" <<<"$shown" && fail "the secret was shown while typed"
grep -qF "secret 68756e74657232" <<<"$shown" || fail "the secret did not arrive"
grep -qF "line 636166c3a9206c696e65" <<<"$shown" || fail "the typed line did not arrive as UTF-8"
grep -qE "keys 10(.*)1b5b313b3546(.*)71" <<<"$shown" || fail "CTRL + P, CTRL + END and q are not read as a terminal sends them"
[ "$title" = "tunebridge é title" ] || fail "the title is \"$title\""
[ "$failures" -eq 0 ] || screen

# Ctrl+C is a stop request to a program that holds them: it reports it and ends itself.
tmux_ kill-session -t "$session"
tmux_ new-session -d -s "$session" -x 100 -y 30 "wine '$child' hold-stop; echo child-ended; sleep 60"
wait_for "ready" 60
tmux_ send-keys -t "$session" C-c
wait_for "child-ended"
screen | grep -qF "stopped" || fail "Ctrl+C did not reach the program as a stop request"

[ "$failures" -eq 0 ] && echo "console in a terminal: all checks passed"
exit "$failures"
