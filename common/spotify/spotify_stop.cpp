/*
 * Turns the reason a run had to stop into the line shown to the user. spotify_stop_message picks
 * the text by the stop's reason; wait_seconds matters only for a rate limit, and detail only for a
 * refused login.
 */
#include "spotify_stop.h"

#include "utf8_text.h"

const char spy_unable_to_get_token_message[] =
    "\tUnable to retrieve access token, ERROR with Client ID/Secret...";
const char spy_expired_in_run_message[] = "\tAccess token got expired while processing...";

std::string spy_wait_message(long long seconds) {
  std::string wait = std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  // Adding half a unit before dividing rounds to the nearest: 9000 seconds read "about 3 hours",
  // 150 "about 3 minutes". Below 120 seconds the plain number is enough.
  if (seconds >= 2 * 3600)
    wait += " (about " + std::to_string((seconds + 1800) / 3600) + " hours)";
  else if (seconds >= 120)
    wait += " (about " + std::to_string((seconds + 30) / 60) + " minutes)";
  return "\tSpotify asks to wait " + wait + " before its next answer (rate limit), try again then...";
}

std::string spy_login_refused_message(const std::string& reason) {
  // The reason is outside text, so it is cleaned of control characters before it is shown.
  return "\tSpotify refused the saved login (" + without_control_chars(reason.empty() ? "no reason given" : reason) +
         "): the login is no longer valid, log in again with --login...";
}

std::string spotify_stop_message(const spotify_stop__& stop) {
  switch (stop.reason) {
    case spotify_stop__::rate_limited:
      return spy_wait_message(stop.wait_seconds);
    case spotify_stop__::no_token_from_client:
      return spy_unable_to_get_token_message;
    case spotify_stop__::login_refused:
      return spy_login_refused_message(stop.detail);
    case spotify_stop__::expired_in_run:
      // Leaves the switch for the return below, which also ends the function for a value outside
      // the list.
      break;
  }
  return spy_expired_in_run_message;
}
