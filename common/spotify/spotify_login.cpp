/*
 * Holds the steps of a PKCE login and the storage of its outcome. The verifier from spy_make_pkce
 * stays with the caller while its challenge and state go into the authorize address; the code that
 * comes back is then exchanged together with that verifier. Exchange and renewal differ only in
 * the form they send, and token_grant posts both and reads the answer. The client ID and refresh
 * token are kept as one line that read_saved_login splits again.
 */
#include "spotify_login.h"

#include "credential_file.h"
#include "encoders.h"
#include "json_read.h"
#include "os_crypto.h"
#include "os_files.h"
#include "settings.h"
#include "spotify_request.h"

std::string login_file = "spotify_login";

namespace {

// URL-safe Base64 of fresh random bytes: its letters (A-Z a-z 0-9 - _) are all allowed in
// a verifier and in a state.
std::string random_text(std::size_t bytes) { return base64url_encode(platform_random_bytes(bytes)); }

bool printable(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// Needs a colon in the pair: without one, npos + 1 wraps to 0 and both halves become the whole
// text. Both uses in spy_client_parts therefore test for the colon. A second colon stays in the
// secret.
spy_client_parts__ split_pair(const std::string& pair) {
  std::size_t colon = pair.find(':');
  return {pair.substr(0, colon), pair.substr(colon + 1)};
}

spy_login_grant__ token_grant(const std::string& form) {
  http_request__ request;
  request.method = "POST";
  request.address = settings().spotify_accounts_url + "/api/token";
  request.body = form;  // it holds the code or the refresh token
  spotify_answer__ answer = spy_request(request);
  spy_login_grant__ grant;
  const json_value& v = answer.json;
  // A request that could not be sent gives a grant that is neither granted nor carries an error.
  if (answer.status != 0) return grant;
  const json_value& access_token = json_member(v, "access_token");
  if (access_token.is_string() && !json_text(access_token).empty()) {
    grant.granted = true;
    grant.access_token = json_text(access_token);
    // A renewal may bring no new refresh token; the field then stays empty and the caller keeps
    // the old one.
    if (json_member(v, "refresh_token").is_string())
      grant.refresh_token = json_text(json_member(v, "refresh_token"));
    return grant;
  }
  // The description is tried first because it says more than the short error code, which serves
  // when there is no description.
  for (const char* reason : {"error_description", "error"}) {
    if (!json_member(v, reason).is_string()) continue;
    grant.error = json_text(json_member(v, reason));
    break;
  }
  return grant;
}

}  // namespace

spy_client_parts__ spy_client_parts(const std::string& client) {
  if (client.find(':') != std::string::npos) return split_pair(client);
  std::string pair;
  // A bare ID can happen to be valid Base64 too, so decoding alone proves nothing. Equal find and
  // rfind mean one colon at most, as both are npos when there is none; the next test rules that
  // case out. Whatever fails here is taken as a bare ID.
  if (base64_decode(client, &pair) && printable(pair) && pair.find(':') == pair.rfind(':')) {
    spy_client_parts__ parts = split_pair(pair);
    if (pair.find(':') != std::string::npos && !parts.id.empty() && !parts.secret.empty()) return parts;
  }
  return {client, std::string()};
}

spy_pkce__ spy_make_pkce() {
  spy_pkce__ pkce;
  pkce.verifier = random_text(48);  // 64 characters
  pkce.challenge = spy_pkce_challenge(pkce.verifier);
  // 24 bytes, a multiple of 3, encode to 32 characters with no padding needed.
  pkce.state = random_text(24);
  return pkce;
}

std::string spy_pkce_challenge(const std::string& verifier) {
  return base64url_encode(platform_sha256(verifier));
}

std::string spy_redirect_uri(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/callback"; }

std::string spy_authorize_address(const std::string& client_id, const std::string& redirect_uri,
                                  const spy_pkce__& pkce) {
  // The challenge and state go in unescaped, as Base64URL letters need no escaping in an address.
  // The redirect URI must be the same text that spy_exchange_code sends later, or the accounts
  // service refuses the code.
  return settings().spotify_accounts_url + "/authorize?response_type=code&client_id=" + url_encoder(client_id) +
         "&redirect_uri=" + url_encoder(redirect_uri) + "&code_challenge_method=S256&code_challenge=" +
         pkce.challenge + "&state=" + pkce.state + "&scope=playlist-read-private%20playlist-read-collaborative";
}

spy_login_grant__ spy_exchange_code(const std::string& client_id, const std::string& code,
                                    const std::string& redirect_uri, const std::string& verifier) {
  return token_grant("grant_type=authorization_code&code=" + url_encoder(code) +
                         "&redirect_uri=" + url_encoder(redirect_uri) + "&client_id=" + url_encoder(client_id) +
                         "&code_verifier=" + url_encoder(verifier));
}

spy_login_grant__ spy_refresh_login(const std::string& client_id, const std::string& refresh_token) {
  return token_grant("grant_type=refresh_token&refresh_token=" + url_encoder(refresh_token) +
                         "&client_id=" + url_encoder(client_id));
}

spy_saved_login__ read_saved_login(const std::string& path) {
  // "ID REFRESH": neither holds a blank.
  std::string value = read_credential(path);
  std::size_t blank = value.find(' ');
  // Both halves must be non-empty; a missing or damaged line counts as no saved login.
  if (blank == std::string::npos || blank == 0 || blank + 1 == value.size()) return {};
  return {value.substr(0, blank), value.substr(blank + 1)};
}

bool save_login(const std::string& path, const spy_saved_login__& login) {
  // Reading splits at the first blank, so a blank inside either value would shift the border: "a
  // b" with "r" would come back as "a" and "b r".
  if (login.client_id.find(' ') != std::string::npos || login.refresh_token.find(' ') != std::string::npos)
    return false;
  return replace_credential(path, login.client_id + " " + login.refresh_token);
}
