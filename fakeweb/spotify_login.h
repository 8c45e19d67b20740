// The accounts service's side of a user's login (Authorization Code with PKCE): the approval
// page at GET /authorize and its decision, and the grants of POST /api/token that use a
// code or a refresh token. The user who logs in owns the catalogue's playlists (owner
// "fakeweb_user").
#pragma once
#include <httplib.h>

#include <map>
#include <string>

#include "catalogue.h"
#include "server_state.h"

extern const char login_user_id[];  // "fakeweb_user"

// True when a login may come back to uri: a URI the client registered, or a loopback IP
// literal over HTTP with the path of a registered one and any port. "localhost" never.
bool redirect_uri_allowed(const spotify_client__& client, const std::string& uri);

// GET /authorize (path "/authorize") and POST /authorize/decide (any other path).
void spotify_authorize_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                              httplib::Response& res);
// grant_type authorization_code or refresh_token, with the request's form fields.
void spotify_login_grant(server_state__& s, const std::map<std::string, std::string>& form,
                         httplib::Response& res);
