/*
 * Answers the token and login addresses of the accounts service. Login pages and the grants that
 * belong to a user's login are passed on to the login code; the client credentials grant is
 * handled here, by finding the client, comparing its secret with the catalogue and issuing a token
 * from the shared store. Each refusal is written and returned at once, so the order of the checks
 * decides which error a client sees.
 */
#include "spotify_accounts.h"

#include <sodium.h>

#include <algorithm>
#include <map>

#include "spotify_login.h"

#include "answer.h"

void accounts_error(httplib::Response& res, int status, const std::string& error,
                    const std::string& description) {
  // An empty description leaves the field out altogether.
  json_value v;
  v["error"] = error;
  if (!description.empty()) v["error_description"] = description;
  answer_json(res, status, v, json_style::compact);
}

namespace {

bool base64_decode(const std::string& text, std::string& out) {
  // Decoded bytes never outnumber the base64 characters, so the text's size is enough room.
  std::string bin(text.size(), '\0');
  std::size_t length = 0;
  // Without an end pointer, libsodium fails on characters left over after the base64 text, and
  // this variant also requires the padding.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(&bin[0]), bin.size(), text.c_str(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  out = bin.substr(0, length);
  return true;
}

}  // namespace

void spotify_accounts_answer(server_state__& s, const httplib::Request& req,
                             const std::string& path, httplib::Response& res) {
  // Another method on these paths falls through to the 404 below, not to the 405.
  if ((path == "/authorize" && req.method == "GET") || (path == "/authorize/decide" && req.method == "POST")) {
    spotify_authorize_answer(s, req, path, res);
    return;
  }
  if (path != "/api/token") {
    accounts_error(res, 404, "invalid_request", "Not found");
    return;
  }
  if (req.method != "POST") {
    accounts_error(res, 405, "invalid_request", "Only POST is allowed");
    return;
  }
  std::map<std::string, std::string> form = parse_form(req.body);
  auto grant = form.find("grant_type");
  if (grant == form.end()) {
    accounts_error(res, 400, "unsupported_grant_type", "grant_type parameter is missing");
    return;
  }
  // These leave before the client check below, which covers client_credentials only.
  if (grant->second == "authorization_code" || grant->second == "refresh_token") {
    spotify_login_grant(s, form, res);
    return;
  }
  if (grant->second != "client_credentials") {
    accounts_error(res, 400, "unsupported_grant_type",
                   "grant_type must be client_credentials, authorization_code or refresh_token");
    return;
  }
  // The client comes in the Basic header, or else as form fields.
  std::string id = form.count("client_id") ? form["client_id"] : "";
  std::string secret = form.count("client_secret") ? form["client_secret"] : "";
  std::string authorization = req.get_header_value("Authorization");
  const std::string basic = "Basic";
  // A header replaces both form values, even when its pair holds no secret.
  if (!authorization.empty()) {
    std::string pair;
    // The min keeps substr from throwing when the header is shorter than the scheme. "Basic abc"
    // leaves " abc", whose space is then dropped; "Basicabc" is refused; a bare "Basic" decodes to
    // an empty pair and ends as an unknown client.
    std::string encoded = authorization.substr(std::min(authorization.size(), basic.size()));
    if (authorization.compare(0, basic.size(), basic) != 0 ||
        (!encoded.empty() && encoded[0] != ' ') ||
        !base64_decode(encoded.substr(encoded.empty() ? 0 : 1), pair)) {
      accounts_error(res, 400, "invalid_client", "");
      return;
    }
    // Split at the first colon, so a secret may contain more: "a:b:c" gives "a" and "b:c". Without
    // a colon the whole pair is the id.
    std::size_t colon = pair.find(':');
    id = pair.substr(0, colon);
    secret = colon == std::string::npos ? "" : pair.substr(colon + 1);
  }
  auto client = s.catalogue.client_by_id.find(id);
  if (id.empty() || client == s.catalogue.client_by_id.end()) {
    accounts_error(res, 400, "invalid_client", "Invalid client");
    return;
  }
  // The map holds a position in the clients list, not the client itself.
  if (s.catalogue.clients[client->second].secret != secret) {
    accounts_error(res, 400, "invalid_client", "Invalid client secret");
    return;
  }
  json_value v;
  v["access_token"] = s.tokens.issue();
  v["token_type"] = "Bearer";
  // Seconds, as told to the client; --token-expires-after counts requests instead and does not
  // change this number.
  v["expires_in"] = 3600;
  answer_json(res, 200, v, json_style::compact);
}
