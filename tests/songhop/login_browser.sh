#!/bin/sh
# Stands in for the user's browser in login tests (BROWSER points here): it is given the
# authorize address and does what $LOGIN_BROWSER says: approve (press Agree on the page),
# decline (press Cancel), forge (approve, then bring the code back with another state first,
# then with the right one),
# wrong_path (bring the answer to another path first, then to the right one), or nothing.
# What it sees is kept in $LOGIN_BROWSER_DIR: the statuses of the pages it was answered with.
set -eu
dir=$LOGIN_BROWSER_DIR
address=$1
printf '%s\n' "$address" > "$dir/address"
case "$LOGIN_BROWSER" in nothing) exit 0 ;; esac
page=$(/usr/bin/curl -sS "$address")
request=$(printf '%s' "$page" | sed -n 's/.*name="request" value="\([^"]*\)".*/\1/p' | head -n 1)
decide=${address%%/authorize*}/authorize/decide
decision=approve
case "$LOGIN_BROWSER" in decline) decision=decline ;; esac
# The login's answer: where the accounts service sends the browser back to.
back=$(/usr/bin/curl -sS -o /dev/null -w '%{redirect_url}' -d "request=$request&decision=$decision" "$decide")
printf '%s\n' "$back" > "$dir/back"
visit() {
  /usr/bin/curl -sS -o "$dir/page.$2" -w '%{http_code}\n' "$1" >> "$dir/statuses"
}
case "$LOGIN_BROWSER" in
  forge)
    visit "$(printf '%s' "$back" | sed 's/state=[^&]*/state=forged/')" forged
    visit "$back" callback ;;
  wrong_path)
    visit "$(printf '%s' "$back" | sed 's#/callback?#/elsewhere?#')" elsewhere
    visit "$back" callback ;;
  *) visit "$back" callback ;;
esac
