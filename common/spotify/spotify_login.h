// Logging in with a Spotify account (Authorization Code with PKCE): since an app's own token
// may not list a playlist's entries, a user's token is needed, for the playlists that user
// owns or collaborates on. The user approves the app once in a browser; the refresh token
// that comes with the first access token renews it in later runs without the browser. A
// PKCE refresh token works once: every renewal brings the next one, which must replace it.
#pragma once
#include <string>

// The client as a user gives it: "ID:SECRET"; Base64 of that (strict Base64 that decodes to
// printable text holding one ":" with both sides non-empty); or else a bare client ID,
// which is enough to log in. The secret is empty for a bare ID.
struct spy_client_parts__ {
  std::string id;
  std::string secret;
};
spy_client_parts__ spy_client_parts(const std::string& client);

// What one login attempt keeps to itself: the code verifier (64 characters from the secure
// random source), its S256 challenge, and the state that ties the redirect to this attempt.
struct spy_pkce__ {
  std::string verifier;
  std::string challenge;
  std::string state;
};
spy_pkce__ spy_make_pkce();
// BASE64URL(SHA256(verifier)) without padding.
std::string spy_pkce_challenge(const std::string& verifier);

// "http://127.0.0.1:PORT/callback": the address the app's settings must list (any port of
// it is accepted in this flow).
std::string spy_redirect_uri(int port);
// The accounts service's authorize address the user's browser is sent to.
std::string spy_authorize_address(const std::string& client_id, const std::string& redirect_uri,
                                  const spy_pkce__& pkce);

// The answer of the token endpoint to a code exchange or a renewal.
struct spy_login_grant__ {
  bool granted = false;
  std::string access_token;
  std::string refresh_token;  // may be empty on a renewal: the old one stays then
  std::string error;          // refused: the service's reason, as it sent it (outside text)
};
// Exchanges the code for the first tokens (no secret: the verifier proves the login).
// no_answer__ (no_answer.h) when the accounts service gave no usable answer.
spy_login_grant__ spy_exchange_code(const std::string& client_id, const std::string& code,
                                    const std::string& redirect_uri, const std::string& verifier);
// Renews with the refresh token. no_answer__ as above.
spy_login_grant__ spy_refresh_login(const std::string& client_id, const std::string& refresh_token);

// The saved login (login_file, "spotify_login", beside the other credential files): the
// client ID and the refresh token, sealed on one line of a user-only file. Logging out is
// deleting the file.
extern std::string login_file;
struct spy_saved_login__ {
  std::string client_id;
  std::string refresh_token;  // empty: no saved login
};
spy_saved_login__ read_saved_login(const std::string& path);
// Replaces the saved login at once and whole (never half a line, never two logins). False
// when it could not be saved sealed.
bool save_login(const std::string& path, const spy_saved_login__& login);
