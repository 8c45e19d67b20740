// Logging in with a Spotify account, as a run does it: where the client ID comes from, the
// address shown and opened in the browser, each outcome's message, and renewing from a saved
// login. Every failure ends the run (status 1) with its message and saves nothing.
#pragma once
#include <string>

#include "spotify_token.h"

// --login: logs in with the browser and puts the login into the session (saved into
// login_file unless session.save is off). The client ID comes from session.client, the saved
// client, the saved login, or a prompt.
void log_in(spotify_session__& session);

// Without --login: when a login is saved, a fresh token from its refresh token (the rotated
// one saved at once, whatever session.save says, since the old one is spent). False when no
// login is saved. Spotify refusing it ends the run; no answer throws no_answer__.
bool renew_saved_login(spotify_session__& session);

// Why Spotify refused the playlist's entries (403): for a logged-in user, a playlist they
// neither own nor collaborate on; for another token, how to log in.
std::string playlist_refused_message(const spotify_session__& session);
