// The Spotify access token: made from the client credentials, saved for later runs, and
// renewed when it expires during a conversion. The client travels as "ID:SECRET" or as its
// Base64 form; a text with ":" is encoded before it is sent, one without is sent as it is.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "json_read.h"

// The credential files (credential_file.h), relative to the current folder.
extern std::string token_file;   // "spotify_token"
extern std::string client_file;  // "spotify_client"

// What a run holds for its requests; a renewal replaces the token.
struct spotify_session__ {
  spotify_session__(std::string run_token = std::string(), std::string run_client = std::string(), bool saving = true)
      : token(std::move(run_token)), client(std::move(run_client)), save(saving) {}
  std::string token;
  std::string client;  // as given, or the saved one
  bool save;          // whether a new token (and its client) is saved
  // A user's login (spotify_login.h): when it holds a refresh token, renewals use it rather
  // than the client, whose token cannot read playlists.
  std::string login_client_id;
  std::string refresh_token;
  bool keep_login = false;  // each rotated refresh token is saved into login_file at once
  // A rotated refresh token could not be saved: the one in login_file is spent, so the next
  // run will need to log in again. The run frame tells the user at once.
  bool login_unsaved = false;
  // A token renewed in this run that no request has been answered with yet: one that expires
  // before any answer cannot be renewed into a better one.
  std::string fresh_token;
};

// A token from the client-credentials grant. Empty when the client cannot be sent (a
// refused value). Throws std::string("UnableToGetToken") when the answer holds no token
// (wrong or empty client), and no_answer__ when the accounts service gave no usable answer
// (spotify_request.h): a service that is down is never taken for a wrong client.
std::string get_spy_token(const std::string& encoded_client);
// Saves the token and, when not empty, the client (an empty one leaves the saved client in
// force, so later runs can still renew); appends only changed values; both files user-only.
void token_client_saver(const std::string& token_path, const std::string& client_path,
                        const std::string& token, const std::string& client);
// A new token from the client, else from the saved client; saved with the encoded client
// when save is set. "UnableToGetToken" and no_answer__ pass through, and nothing is saved then.
std::string generate_and_save_spy_token(const std::string& token_path, const std::string& client_path,
                                        std::string client, bool save);

// Replaces session.token with a new one. With a login: from its refresh token, the rotated
// refresh token taking the old one's place (saved into login_file when keep_login is set, since
// the old one no longer works; login_unsaved is set when that fails); a refused one is tried
// again with the refresh token another run saved meanwhile, if any; throws spotify_stop__
// login_refused when it is refused.
// Otherwise from session.client, saved into token_file and client_file when session.save is
// set; throws spotify_stop__ (spotify_stop.h) expired_in_run when no client is known,
// no_token_from_client when the client gets no token. no_answer__ passes through (the
// request that needed the token gets no answer this time; a saved login stays as it was).
void spy_renew_token(spotify_session__& session);

// Songs converted at the same time share one session: spy_with_renewal reads its token and
// renews it under this lock, and whoever else reads the session during the conversion takes
// it too.
std::mutex& spy_session_lock();

// Runs request(session.token). When it throws "AccessTokenExpired" or answers with an
// expiry (spy_token_expired), renews the token and runs it once more, so the request that
// met the expiry is answered. The token is renewed once for every request that met the
// same expiry: a request whose token another one renewed meanwhile is run again with the
// new token. A renewed token that expires before it got any answer throws spotify_stop__
// (expired_in_run). For example:
//   json_value album = spy_with_renewal(session, [&](const std::string& token) {
//     return spy_get_album_json(link, token, "IN");
//   });
json_value spy_with_renewal(spotify_session__& session,
                            const std::function<json_value(const std::string& token)>& request);
