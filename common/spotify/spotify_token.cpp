/*
 * Obtains, stores and renews Spotify access tokens, and runs requests so that a token expiring
 * midway can be replaced and the request repeated. spy_with_renewal copies the shared session's
 * token, calls the request with it and, on expiry, has spy_renew_token put a new one in the
 * session before trying again. Renewal uses the login's refresh token if the session holds one,
 * otherwise generate_and_save_spy_token with the client. Threads share the session, so its token
 * is read and replaced under spy_session_lock, while the requests run outside it.
 */
#include "spotify_token.h"

#include <chrono>
#include <thread>

#include "credential_file.h"
#include "encoders.h"
#include "json_read.h"
#include "os_files.h"
#include "settings.h"
#include "spotify_login.h"
#include "spotify_request.h"
#include "spotify_stop.h"

std::string token_file = "spotify_token";
std::string client_file = "spotify_client";

std::string get_spy_token(const std::string& encoded_client) {
  http_request__ request;
  request.method = "POST";
  request.address = settings().spotify_accounts_url + "/api/token";
  request.headers = {"Authorization: Basic " + encoded_client};
  request.body = "grant_type=client_credentials";
  spotify_answer__ answer = spy_request(request);
  if (answer.status != 0) return std::string();
  const json_value& token = json_member(answer.json, "access_token");
  if (!token.is_string()) throw std::string("UnableToGetToken");
  return json_text(token);
}

void token_client_saver(const std::string& token_path, const std::string& client_path,
                        const std::string& token, const std::string& client) {
  save_credential(token_path, token);
  if (!client.empty()) save_credential(client_path, client);
  platform_restrict_to_user(token_path);
  platform_restrict_to_user(client_path);
}

std::string generate_and_save_spy_token(const std::string& token_path, const std::string& client_path,
                                        std::string client, bool save) {
  if (client.empty()) client = read_credential(client_path);
  // Base64 has no colon, so one marks a raw pair: "id:secret" becomes "aWQ6c2VjcmV0", while text
  // already encoded passes unchanged.
  if (client.find(':') != std::string::npos) client = base64_encode(client);
  std::string token = get_spy_token(client);
  if (save) token_client_saver(token_path, client_path, token, client);
  return token;
}

namespace {

// The saved login once it holds another refresh token than spent; none when it does not
// within a moment (the run that used the token up saves the next one right after its answer).
spy_saved_login__ saved_login_other_than(const std::string& spent) {
  // Twenty looks 100 ms apart wait about two seconds in all; an empty saved login ends the wait at
  // once.
  for (int looks = 0; looks < 20; ++looks) {
    spy_saved_login__ saved = read_saved_login(login_file);
    if (saved.refresh_token.empty()) break;
    if (saved.refresh_token != spent) return saved;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return spy_saved_login__();
}

}  // namespace

void spy_renew_token(spotify_session__& session) {
  if (!session.refresh_token.empty()) {
    spy_login_grant__ grant = spy_refresh_login(session.login_client_id, session.refresh_token);
    // Another run of this install may have renewed the saved login first, using up the refresh
    // token this run holds: the one it saved is the one to go on with.
    for (int tries = 0; !grant.granted && session.keep_login && tries < 3; ++tries) {
      spy_saved_login__ saved = saved_login_other_than(session.refresh_token);
      // A refresh token works only for the client it was issued to, so a login saved under another
      // client id cannot help here.
      if (saved.refresh_token.empty() || saved.client_id != session.login_client_id) break;
      session.refresh_token = saved.refresh_token;
      grant = spy_refresh_login(session.login_client_id, session.refresh_token);
    }
    if (!grant.granted) throw spotify_stop__{spotify_stop__::login_refused, 0, grant.error};
    session.token = grant.access_token;
    // The answer may bring no new refresh token; the old one then stays in the session.
    if (!grant.refresh_token.empty()) session.refresh_token = grant.refresh_token;
    if (session.keep_login && !save_login(login_file, {session.login_client_id, session.refresh_token}))
      session.login_unsaved = true;
    return;
  }
  if (session.client.empty()) throw spotify_stop__{spotify_stop__::expired_in_run};
  try {
    session.token = generate_and_save_spy_token(token_file, client_file, session.client, session.save);
  } catch (const std::string& marker) {
    if (marker == "UnableToGetToken") throw spotify_stop__{spotify_stop__::no_token_from_client};
  }
}

std::mutex& spy_session_lock() {
  static std::mutex lock;
  return lock;
}

json_value spy_with_renewal(spotify_session__& session,
                            const std::function<json_value(const std::string& token)>& request) {
  for (int renewed_elsewhere = 0;;) {
    std::string token;
    {
      std::lock_guard<std::mutex> hold(spy_session_lock());
      token = session.token;
    }
    try {
      json_value answer = request(token);
      if (!spy_token_expired(answer)) {
        std::lock_guard<std::mutex> hold(spy_session_lock());
        // Only an answer to the fresh token itself clears the mark; a late answer to an older
        // token proves nothing about the new one.
        if (session.fresh_token == token) session.fresh_token.clear();
        return answer;
      }
    } catch (const std::string& marker) {
      if (marker != "AccessTokenExpired") throw;
    }
    // Held through the renewal, so others that met the same expiry wait here: with A and B both on
    // T1, A stores T2, then B finds T2 instead of T1 and asks again without renewing. The mutex is
    // not recursive, so spy_renew_token must not take it.
    std::lock_guard<std::mutex> hold(spy_session_lock());
    // Another song met the same expiry and renewed the token: asked again with the new one.
    if (session.token != token && renewed_elsewhere++ < 3) continue;
    if (!session.fresh_token.empty() && session.fresh_token == token)
      throw spotify_stop__{spotify_stop__::expired_in_run};
    spy_renew_token(session);
    session.fresh_token = session.token;
  }
}
