/*
 * Counts each Web API request, checks its token, then its path, method and market, and only then
 * looks into the catalogue. That order decides which error a request gets when several apply. The
 * handlers share one request_view__ made for the request; helpers that return false have already
 * written the error, so their caller just returns. The JSON itself comes from the object builders
 * and the search, while this code picks the object, the readable members and the status.
 */
#include "spotify_api.h"

#include <vector>

#include "answer.h"
#include "fields_filter.h"
#include "spotify_objects.h"
#include "spotify_search.h"

namespace {

void error_answer(httplib::Response& res, int status, const std::string& message) {
  answer_json(res, status, spotify_error(status, message), json_style::indented);
}

// The 401 texts: since 2026 one text for every case; before, one per case.
void token_error(server_state__& s, token_verdict verdict, httplib::Response& res) {
  // Handled first because a malformed header is a 400 with one text in both modes;
  // legacy_token_texts only changes the wording of the 401s.
  if (verdict == token_verdict::malformed) {
    error_answer(res, 400, "Only valid bearer authentication supported");
    return;
  }
  std::string message = "Missing/invalid/expired access token";
  if (s.options.legacy_token_texts) {
    message = verdict == token_verdict::missing   ? "No token provided"
              : verdict == token_verdict::expired ? "The access token expired"
                                                  : "Invalid access token";
  }
  error_answer(res, 401, message);
}

void rate_limited(server_state__& s, httplib::Response& res) {
  int retry_after = s.options.retry_after;
  // A negative option means no value was chosen: a whole day (86400 seconds) when the quota is
  // exceeded, otherwise 1 second. Zero counts as chosen and is sent as it is.
  if (retry_after < 0) retry_after = s.options.quota_exceeded ? 86400 : 1;
  res.set_header("Retry-After", std::to_string(retry_after));
  if (s.options.quota_exceeded) {
    json_value v = spotify_error(429, "Too many requests");
    v["error"]["reason"] = "QUOTA_EXCEEDED";
    answer_json(res, 429, v, json_style::indented);
  } else {
    error_answer(res, 429, "API rate limit exceeded");
  }
}

// Holds references to the server state, request and response, so it must not outlive the call that
// made it. It is filled by position in spotify_api_answer, so a change in the order of the members
// must be made there too.
struct request_view__ {
  server_state__& s;
  const httplib::Request& req;
  httplib::Response& res;
  std::string api;
  bool user_token;
  std::string user_id;  // a login's user; empty: a user who owns every playlist
  // Passed to playlist_edits, so which edits a playlist shows depends on how many requests came
  // before.
  long number;  // among the Web API requests
};

// Checks the form only, not whether the country exists: "DE" and "ZZ" pass, "de" and "DEU" do not.
// Empty passes because a request without the parameter gives an empty value.
bool valid_market(const std::string& market) {
  if (market.empty() || market == "from_token") return true;
  return market.size() == 2 && market[0] >= 'A' && market[0] <= 'Z' && market[1] >= 'A' &&
         market[1] <= 'Z';
}

// offset and limit of a listing; false (with the error answered) when malformed.
bool read_paging(request_view__& r, int max_limit, int default_limit, int& offset, int& limit) {
  // Both outputs get their defaults before parsing, so an absent parameter leaves a usable value.
  offset = 0;
  limit = default_limit;
  // Values out of range are refused, not clamped: with a max_limit of 50, limit=51 and limit=0
  // both give 400. The offset has no such upper bound; one past the end simply yields a page
  // without items.
  if (r.req.has_param("limit") &&
      (!parse_count(r.req.get_param_value("limit"), limit) || limit < 1 || limit > max_limit)) {
    error_answer(r.res, 400, "Invalid limit");
    return false;
  }
  if (r.req.has_param("offset") && !parse_count(r.req.get_param_value("offset"), offset)) {
    error_answer(r.res, 400, "Invalid offset");
    return false;
  }
  return true;
}

// The query members kept in the addresses of further pages.
std::string kept_query(const httplib::Request& req) {
  // Each member starts with "&" because the text is put after offset and limit, which the page
  // address writes itself. A request with market=DE and limit=20 keeps only "&market=DE". The
  // values are encoded again since httplib hands them over decoded.
  std::string tail;
  for (const char* name : {"market", "fields", "additional_types"})
    if (req.has_param(name))
      tail += std::string("&") + name + "=" + url_encode(req.get_param_value(name));
  return tail;
}

// Answers with the object narrowed by the fields filter, when one is given.
void filtered_answer(request_view__& r, const json_value& body) {
  // Tests for presence, not for content, so an empty fields parameter still goes through
  // parse_fields.
  if (!r.req.has_param("fields")) {
    answer_json(r.res, 200, body, json_style::indented);
    return;
  }
  field_filter__ filter;
  if (!parse_fields(r.req.get_param_value("fields"), filter)) {
    error_answer(r.res, 400, "Invalid fields");
    return;
  }
  answer_json(r.res, 200, apply_fields(body, filter), json_style::indented);
}

// False means the 400 is already written; the caller must return without touching the response.
bool check_id(request_view__& r, const std::string& id) {
  if (is_base62_id(id)) return true;
  error_answer(r.res, 400, "Invalid base62 id");
  return false;
}

// Needs at least three parts, with "items" or "tracks" as the fourth if there is one; the path
// check in spotify_api_answer ensures both before the call.
void playlist_answer(request_view__& r, const std::vector<std::string>& parts) {
  const std::string& id = parts[2];
  if (!check_id(r, id)) return;
  auto found = r.s.catalogue.playlist_by_id.find(id);
  const bool personal = r.s.options.personal_tier;
  const spotify_playlist__* p = found == r.s.catalogue.playlist_by_id.end()
                                    ? nullptr
                                    : &r.s.catalogue.playlists[found->second];
  // Apps in the personal tier cannot read Spotify's own editorial playlists.
  if (!p || (personal && p->owner_id == "spotify")) {
    error_answer(r.res, 404, "Resource not found");
    return;
  }
  // Declared out here, not inside the if, because p may point to it until the answer is built.
  spotify_playlist__ edited;
  std::size_t edits = playlist_edits(r.s.options.playlist_edit_at, r.number);
  if (edits > 0) {
    edited = edited_playlist(*p, edits);
    p = &edited;
  }
  // A user reads the entries of the playlists they own (the catalogue's collaborators are
  // left out: an owner stands for both).
  const bool items_readable = !personal || (r.user_token && (r.user_id.empty() || r.user_id == p->owner_id));
  // The playlist object and the "items" page use this same choice, so track_alias affects both
  // alike.
  entry_members__ items_members{true, r.s.options.track_alias};
  if (parts.size() == 3) {
    filtered_answer(r,
                    spotify_playlist_json(r.s.catalogue, *p, r.api, items_readable, items_members));
    return;
  }
  // In the personal tier "tracks" is refused even to the owner, while "items" is refused only to
  // those who may not read the entries. The playlist object above is still answered with 200 in
  // that case, just without its entries.
  const bool legacy = parts[3] == "tracks";
  if ((legacy && personal) || (!legacy && !items_readable)) {
    error_answer(r.res, 403, "Forbidden");
    return;
  }
  int offset = 0;
  int limit = 0;
  if (!read_paging(r, 100, 100, offset, limit)) return;
  // Ends in the path the client used, so the next and previous links stay on "items" or "tracks".
  std::string address = r.api + "/v1/playlists/" + id + "/" + parts[3];
  entry_members__ members = legacy ? entry_members__{false, true} : items_members;
  filtered_answer(r, spotify_playlist_page(r.s.catalogue, *p, r.api, address, offset, limit,
                                           kept_query(r.req), members));
}

void album_answer(request_view__& r, const std::vector<std::string>& parts) {
  const std::string& id = parts[2];
  if (!check_id(r, id)) return;
  // The market does not narrow what is found; it is only carried into the links of further track
  // pages.
  std::string market = r.req.get_param_value("market");
  auto found = r.s.catalogue.album_by_id.find(id);
  if (found == r.s.catalogue.album_by_id.end()) {
    error_answer(r.res, 404, "Resource not found");
    return;
  }
  const spotify_album__& album = r.s.catalogue.albums[found->second];
  if (parts.size() == 3) {
    answer_json(r.res, 200, spotify_album_json(r.s.catalogue, album, r.api, market),
                json_style::indented);
    return;
  }
  int offset = 0;
  int limit = 0;
  // Albums allow 50 per page and default to 20, unlike playlist entries, where both are 100.
  if (!read_paging(r, 50, 20, offset, limit)) return;
  answer_json(r.res, 200,
              spotify_album_tracks_page(r.s.catalogue, album, r.api, offset, limit,
                                        market.empty() ? "" : "&market=" + url_encode(market)),
              json_style::indented);
}

void track_answer(request_view__& r, const std::string& id) {
  if (!check_id(r, id)) return;
  auto found = r.s.catalogue.track_by_id.find(id);
  if (found == r.s.catalogue.track_by_id.end()) {
    error_answer(r.res, 404, "Resource not found");
    return;
  }
  filtered_answer(r, spotify_track_json(r.s.catalogue, r.s.catalogue.tracks[found->second], r.api));
}

}  // namespace

void spotify_api_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                        httplib::Response& res) {
  // Counted before any check, so requests refused later for their token or path also use up a
  // number. The same number picks the rate-limited requests and the playlist edits.
  long number = s.rate_limit.count_request();
  if (s.rate_limit.chosen(number)) {
    rate_limited(s, res);
    return;
  }
  token_check__ token = s.tokens.check(req.get_header_value("Authorization"));
  if (token.verdict != token_verdict::valid) {
    token_error(s, token.verdict, res);
    return;
  }
  // The api base must end in exactly one segment after the server's base, because the builder of
  // image lists cuts that segment off to find the covers.
  request_view__ r{s, req, res, s.base + "/spotify-api", token.user, token.user_id, number};
  std::vector<std::string> parts = split_path(path);
  const std::size_t n = parts.size();
  if (n < 2 || parts[0] != "v1") {
    error_answer(res, 404, "Service not found");
    return;
  }
  // The length test above makes this index valid, and the table below does the same for parts[2]
  // and parts[3] in the handlers.
  const std::string& kind = parts[1];
  bool known = (kind == "search" && n == 2) ||
               (kind == "playlists" &&
                (n == 3 || (n == 4 && (parts[3] == "items" || parts[3] == "tracks")))) ||
               (kind == "albums" && (n == 3 || (n == 4 && parts[3] == "tracks"))) ||
               (kind == "tracks" && n == 3);
  if (!known) {
    error_answer(res, 404, "Service not found");
    return;
  }
  // Comes after the path check, so a POST to an unknown path gets 404, not 405.
  if (req.method != "GET") {
    error_answer(res, 405, "Method not allowed");
    return;
  }
  if (!valid_market(req.get_param_value("market"))) {
    error_answer(res, 400, "Invalid market code");
    return;
  }
  if (kind == "search") {
    search_answer__ answer = spotify_search(s.catalogue, req, r.api);
    answer_json(res, answer.status, answer.body, json_style::indented);
  } else if (kind == "playlists") {
    playlist_answer(r, parts);
  } else if (kind == "albums") {
    album_answer(r, parts);
  } else {
    track_answer(r, parts[2]);
  }
}
