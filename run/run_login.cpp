/*
 * Puts a Spotify login into the session, either a fresh one made in the browser or the one saved
 * by an earlier run. The fresh path settles on a client ID, waits for the browser's answer and
 * fills the session only when the outcome is granted; the other outcomes leave through exiting().
 * The saved path loads the client ID and refresh token first, then asks for a renewal. The refresh
 * token that either path leaves behind later picks the explanation for a refused playlist.
 */
#include "run_login.h"

#include <iostream>

#include "browser_command.h"
#include "credential_file.h"
#include "exiting.h"
#include "os_process.h"
#include "settings.h"
#include "spotify_login.h"
#include "spotify_login_listener.h"
#include "spotify_stop.h"
#include "spotify_track.h"
#include "utf8_text.h"

namespace {

// The address to register in the app's settings; any port of it is accepted.
std::string registered_address() {
  // A port of 0 or below cannot be registered, so 8888 is shown instead.
  int port = settings().spotify_login_port;
  return spy_redirect_uri(port > 0 ? port : 8888);
}

const std::string again = ": nothing was saved, log in again with --login...";

std::string login_client_id(const spotify_session__& session) {
  // Both candidates are fetched before the loop starts, so the credential file is read even when
  // session.client is set; the first non-empty one wins.
  for (const std::string& client : {session.client, read_credential(client_file)}) {
    if (!client.empty()) return spy_client_parts(client).id;
  }
  std::string saved = read_saved_login(login_file).client_id;
  if (!saved.empty()) return saved;
  std::cout << "\tEnter the Client ID of your Spotify app : " << std::flush;
  std::string answer;
  // Input ending in CRLF leaves a carriage return that would become part of the ID. At end of
  // input the answer stays empty.
  if (std::getline(std::cin, answer) && !answer.empty() && answer.back() == '\r') answer.pop_back();
  return spy_client_parts(answer).id;
}

void open_in_browser(const std::string& address, int port, bool fell_back) {
  int wanted = settings().spotify_login_port;
  if (fell_back)
    std::cout << "\tPort " << wanted << " is taken: the login listens on port " << port
              << " instead (Spotify accepts any port of " << registered_address() << ")\n";
  // Printed and flushed before a browser is started, so the address can still be opened by hand if
  // the start fails.
  std::cout << "\tLog in to Spotify and allow this app in your browser; if no browser opens, open this address:\n\t"
            << address << "\n\tWaiting for the login (" << spy_login_wait_seconds / 60 << " minutes at most)...\n"
            << std::flush;
  // BROWSER when it is set, else the system's way.
  if (settings().browser.empty()) {
    platform_open_address(address);
    return;
  }
  std::vector<std::string> command = browser_command(settings().browser, address);
  if (!command.empty()) platform_start_detached(command, "", false);
}

}  // namespace

void log_in(spotify_session__& session) {
  std::string id = login_client_id(session);
  if (id.empty())
    exiting("\tA Client ID is needed to log in: give it with --client (the ID alone is enough)...", true);
  spy_login_result__ login = spy_login(id, settings().spotify_login_port, spy_login_wait_seconds, open_in_browser);
  // The failing cases have no break: they rely on exiting() not returning.
  switch (login.outcome) {
    case spy_login_result__::granted:
      break;
    case spy_login_result__::declined:
      exiting("\tThe login was not completed in the browser (" + without_control_chars(login.error) + ")" + again,
              true);
    case spy_login_result__::refused:
      exiting("\tSpotify refused the login (" + without_control_chars(login.error) + ")" + again, true);
    case spy_login_result__::timed_out:
      exiting("\tNo login came back from the browser within " + std::to_string(spy_login_wait_seconds / 60) +
              " minutes" + again, true);
    case spy_login_result__::no_listener:
      exiting("\tNothing can listen for the login on 127.0.0.1" + again, true);
  }
  std::cout << "\tLogged in.\n\n" << std::flush;
  session.token = login.access_token;
  session.login_client_id = id;
  session.refresh_token = login.refresh_token;
  session.keep_login = session.save;
  // A failed save does not end the run: this session already holds its tokens.
  if (session.keep_login && !save_login(login_file, {id, login.refresh_token}))
    std::cout << "\tThe login could not be saved, the next run will ask to log in again...\n\n" << std::flush;
}

bool renew_saved_login(spotify_session__& session) {
  spy_saved_login__ saved = read_saved_login(login_file);
  if (saved.refresh_token.empty()) return false;
  session.login_client_id = saved.client_id;
  session.refresh_token = saved.refresh_token;
  session.keep_login = true;
  // The renewal is handed only the session, so the client ID and refresh token must be in it by
  // now.
  spy_renew_token(session);
  return true;
}

std::string playlist_refused_message(const spotify_session__& session) {
  if (!session.refresh_token.empty())
    return "\tSpotify refused to list the songs of this playlist (403 Forbidden): the logged-in account neither "
           "owns nor collaborates on it...";
  return std::string(spy_playlist_refused_message) +
         "\n\tTo read your own playlists, log in with your Spotify account: run again with --login (first add " +
         registered_address() + " to the Redirect URIs in your app's settings)...";
}
