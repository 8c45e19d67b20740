/*
 * Carries a user's login from the authorize request to the tokens. The request is checked, then
 * either approved at once or stored while the approval page waits for a decision; an approval
 * sends the browser back to the app with a code. The app trades that code and its verifier for an
 * access token and a refresh token, and later trades the refresh token for new ones. What must
 * survive between these steps is kept in s.logins, and each step takes back what the one before it
 * stored.
 */
#include "spotify_login.h"

#include <sodium.h>

#include "answer.h"
#include "spotify_accounts.h"

// A const at namespace scope is private to its source file unless declared extern; the declaration
// in the included header is what lets other files link to this one.
const char login_user_id[] = "fakeweb_user";

namespace {

struct uri_parts__ {
  std::string scheme;
  std::string host;
  std::string port;
  std::string path;
};

// scheme://host[:port]/path; false for anything else, a query or fragment included.
bool split_uri(const std::string& uri, uri_parts__& out) {
  std::size_t colon = uri.find("://");
  if (colon == std::string::npos || uri.find_first_of("?#") != std::string::npos) return false;
  out.scheme = uri.substr(0, colon);
  std::size_t host_start = colon + 3;
  std::size_t path_start = uri.find('/', host_start);
  std::string authority = uri.substr(host_start, path_start == std::string::npos ? std::string::npos : path_start - host_start);
  out.path = path_start == std::string::npos ? "" : uri.substr(path_start);
  // The last colon starts a port only if no "]" follows it. In "[::1]" it lies inside the
  // brackets, so the whole text is the host; "[::1]:8080" splits into "[::1]" and "8080".
  std::size_t port_colon = authority.rfind(':');
  if (port_colon != std::string::npos && authority.find(']', port_colon) == std::string::npos) {
    out.host = authority.substr(0, port_colon);
    out.port = authority.substr(port_colon + 1);
  } else {
    out.host = authority;
  }
  return !out.scheme.empty() && !out.host.empty();
}

// Compares with the brackets in place, as split_uri leaves them in the host.
bool loopback_literal(const std::string& host) { return host == "127.0.0.1" || host == "[::1]"; }

// For errors that cannot go back to the app, because the client or redirect URI was not accepted
// or the stored request is gone.
void error_page(httplib::Response& res, const std::string& text) {
  res.status = 400;
  res.set_content("<!DOCTYPE html>\n<html><head><title>Error</title></head><body><h1>" + html_escape(text) +
                      "</h1></body></html>\n",
                  "text/html; charset=utf-8");
}

// Back to the app: the redirect URI with the answer's members (and the app's state).
void redirect_back(httplib::Response& res, const login_request__& request, const std::string& members) {
  // A plain "?" is enough because split_uri refuses URIs that already have a query or fragment.
  // The members must arrive already encoded; only the state is encoded here.
  std::string location = request.redirect_uri + "?" + members;
  if (!request.state.empty()) location += "&state=" + url_encode(request.state);
  res.status = 302;
  res.set_header("Location", location);
}

// The whole request is stored with the code, so the token grant can compare the client, redirect
// URI and challenge with those approved here.
void approve(server_state__& s, httplib::Response& res, const login_request__& request) {
  redirect_back(res, request, "code=" + s.logins.add_code(request));
}

// A SHA-256 digest has 32 bytes, or 256 bits; at 6 bits a character that makes 43 characters of
// base64url without padding.
bool challenge_shape(const std::string& challenge) {
  if (challenge.size() != 43) return false;
  for (char c : challenge)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

std::string s256(const std::string& verifier) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size());
  // The length macro counts the closing zero, so the buffer holds 43 characters plus one and can
  // be returned as a C string. The variant must be URL-safe without padding, or the result would
  // never equal a challenge that passed challenge_shape.
  char text[sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, digest, sizeof digest, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return text;
}

// The page carries only the id of the stored request. The client, redirect URI and challenge stay
// on the server, so decide can use them without checking them again.
void approval_page(server_state__& s, httplib::Response& res, const login_request__& request) {
  std::string id = s.logins.add_request(request);
  std::string form_start = "<form method=\"post\" action=\"/spotify-accounts/authorize/decide\">"
                           "<input type=\"hidden\" name=\"request\" value=\"" + id + "\">";
  res.status = 200;
  res.set_content(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Authorize access</title></head>\n<body>\n"
      "<h1>Allow the app " + html_escape(request.client_id) + " to access your account?</h1>\n"
      "<p>It asks for: " + html_escape(request.scope) + "</p>\n" +
      form_start + "<button type=\"submit\" id=\"approve\" name=\"decision\" value=\"approve\">Agree</button></form>\n" +
      form_start + "<button type=\"submit\" id=\"decline\" name=\"decision\" value=\"decline\">Cancel</button></form>\n"
      "</body></html>\n",
      "text/html; charset=utf-8");
}

void authorize(server_state__& s, const httplib::Request& req, httplib::Response& res) {
  login_request__ request;
  request.client_id = req.get_param_value("client_id");
  request.redirect_uri = req.get_param_value("redirect_uri");
  request.challenge = req.get_param_value("code_challenge");
  request.state = req.get_param_value("state");
  request.scope = req.get_param_value("scope");
  // The client and then its redirect URI are checked before all else: until both are accepted, an
  // error is shown as a page and nothing is sent to the given address.
  auto client = s.catalogue.client_by_id.find(request.client_id);
  if (client == s.catalogue.client_by_id.end()) {
    error_page(res, "INVALID_CLIENT: Invalid client");
    return;
  }
  if (!redirect_uri_allowed(s.catalogue.clients[client->second], request.redirect_uri)) {
    error_page(res, "INVALID_CLIENT: Invalid redirect URI");
    return;
  }
  // From here on the redirect URI is accepted, so errors go back to the app along with its state.
  if (req.get_param_value("response_type") != "code") {
    redirect_back(res, request, "error=unsupported_response_type");
    return;
  }
  if (req.get_param_value("code_challenge_method") != "S256" || !challenge_shape(request.challenge)) {
    redirect_back(res, request, "error=invalid_request&error_description=" + url_encode("code_challenge must be S256"));
    return;
  }
  if (s.options.approve_at_once)
    approve(s, res, request);
  else
    approval_page(s, res, request);
}

void decide(server_state__& s, const httplib::Request& req, httplib::Response& res) {
  std::map<std::string, std::string> form = parse_form(req.body);
  login_request__ request;
  if (!s.logins.take_request(form["request"], request)) {
    error_page(res, "This login request is no longer valid");
    return;
  }
  // Any other value, a missing one included, counts as a refusal.
  if (form["decision"] == "approve")
    approve(s, res, request);
  else
    redirect_back(res, request, "error=access_denied");
}

// Both grants end here, each with a new access token and a new refresh token tied to client_id.
// The scope is a fixed text that does not depend on what the app asked for, and is sent only for
// the code grant.
void grant_tokens(server_state__& s, httplib::Response& res, const std::string& client_id, bool with_scope) {
  json_value v;
  v["access_token"] = s.tokens.issue_user(login_user_id);
  v["token_type"] = "Bearer";
  if (with_scope) v["scope"] = "playlist-read-private playlist-read-collaborative";
  v["expires_in"] = 3600;
  v["refresh_token"] = s.logins.add_refresh_token(client_id);
  answer_json(res, 200, v, json_style::compact);
}

// An absent field and an empty one look the same to the caller. Unlike operator[], this works on a
// const map and adds no entry.
std::string field(const std::map<std::string, std::string>& form, const char* name) {
  auto found = form.find(name);
  return found == form.end() ? std::string() : found->second;
}

}  // namespace

bool redirect_uri_allowed(const spotify_client__& client, const std::string& uri) {
  uri_parts__ wanted;
  // "localhost" is refused before the list is read, so registering it does not help.
  if (!split_uri(uri, wanted) || wanted.host == "localhost") return false;
  for (const std::string& registered : client.redirect_uris) {
    uri_parts__ r;
    if (!split_uri(registered, r)) continue;
    if (registered == uri) return true;
    if (wanted.scheme == "http" && loopback_literal(wanted.host) && r.scheme == "http" && r.host == wanted.host &&
        r.path == wanted.path)
      return true;
  }
  return false;
}

void spotify_authorize_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                              httplib::Response& res) {
  if (path == "/authorize")
    authorize(s, req, res);
  else
    decide(s, req, res);
}

void spotify_login_grant(server_state__& s, const std::map<std::string, std::string>& form,
                         httplib::Response& res) {
  const std::string client_id = field(form, "client_id");
  if (field(form, "grant_type") == "authorization_code") {
    login_request__ request;
    // The code is taken before the other fields are compared, since they are checked against the
    // request stored with it. The order also picks the error: a wrong client is reported before a
    // wrong redirect URI or verifier.
    if (!s.logins.take_code(field(form, "code"), request)) {
      accounts_error(res, 400, "invalid_grant", "Invalid authorization code");
    } else if (client_id != request.client_id) {
      accounts_error(res, 400, "invalid_client", "Invalid client");
    } else if (field(form, "redirect_uri") != request.redirect_uri) {
      accounts_error(res, 400, "invalid_grant", "Invalid redirect URI");
    } else if (s256(field(form, "code_verifier")) != request.challenge) {
      accounts_error(res, 400, "invalid_grant", "code_verifier was incorrect");
    } else {
      grant_tokens(s, res, client_id, true);
    }
    return;
  }
  // refresh_token: every refresh token works once; the answer brings the next one.
  long number = s.logins.count_refresh_grant();
  std::string owner;
  refresh_verdict verdict = s.logins.take_refresh_token(field(form, "refresh_token"), owner);
  // Zero or less turns this off. With 3, the grant numbered 3 and those after it are refused;
  // refused grants count as well, since the number is drawn before the token is looked at.
  bool revoked = s.options.refresh_refused_from > 0 && number >= s.options.refresh_refused_from;
  // An unknown token keeps its own text even when the option would refuse the grant, so this test
  // has to come before the one for revoked.
  if (verdict == refresh_verdict::unknown)
    accounts_error(res, 400, "invalid_grant", "Invalid refresh token");
  else if (verdict == refresh_verdict::used || revoked)
    accounts_error(res, 400, "invalid_grant", "Refresh token revoked");
  else if (owner != client_id)
    accounts_error(res, 400, "invalid_client", "Invalid client");
  else
    grant_tokens(s, res, client_id, false);
}
