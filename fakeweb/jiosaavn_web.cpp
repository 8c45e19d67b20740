/*
 * Answers the requests for the imitated web site by choosing a page or the search call from the
 * path. Album and song pages are found by token and written out in full, the album page with its
 * state in a script. The search page carries only the query and a script; the browser then calls
 * api.php, which runs the album search, and builds the list from that answer. Catalogue texts
 * still hold HTML references, so they are decoded and escaped for markup but left as they are in
 * JSON.
 */
#include "jiosaavn_web.h"

#include "answer.h"
#include "cover_addresses.h"
#include "jiosaavn_objects.h"
#include "jiosaavn_search.h"
#include "jiosaavn_text.h"

namespace {

// Used twice, and both must agree with the address the server is reached under: the page script
// puts it before api.php, and the search route cuts it off the request target.
const std::string site_prefix = "/jiosaavn-web";
// The cap on hits. The page script sends n=20 and p=1 as well, but search_call reads neither.
const std::size_t search_hits = 20;

// A service text (HTML references and all) shown as page text.
std::string shown(const std::string& service_text) {
  // Decoding comes first: a title stored with "&amp;" becomes "&" and is escaped once. Escaping
  // the stored text directly would show the reference itself on the page.
  return html_escape(decode_html_references(service_text));
}

// A JavaScript string literal that cannot end its script element or its string.
std::string js_string(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += hex[c >> 4];
      // U+2028 and U+2029 are the UTF-8 bytes E2 80 A8 and E2 80 A9. Older JavaScript takes them
      // for line ends, which would break the literal. The length check keeps the look-ahead inside
      // the text.
      out += hex[c & 15];
    } else if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";  // line ends inside JavaScript
      // Skips the two remaining bytes of the character; the loop's own step passes the first.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// JSON inside a script element: "</" would end the element.
std::string script_json(const json_value& value) {
  std::string text = written_json(value, json_style::compact);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // "<\/" means the same as "</" inside a JSON string, and a "<" can occur in JSON only inside a
    // string, so the value does not change.
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') out += '\\';
  }
  return out;
}

// Both arguments are inserted as markup without escaping, so callers must escape the texts they
// put in. The empty data: icon keeps browsers from asking for a favicon.
std::string page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<link rel=\"icon\" href=\"data:,\">"
         "<title>" +
         title +
         "</title><style>body{font-family:sans-serif;margin:0 2em}"
         ".o-list-bare{list-style:none;padding:0}.o-layout__item{display:inline-block;"
         "width:180px;margin:0 1em 1em 0;vertical-align:top}img{width:150px;height:150px}"
         ".loader{color:#888}</style></head>\n<body><header><a href=\"/\">JioSaavn</a></header>\n" +
         body + "\n</body></html>\n";
}

void html_answer(httplib::Response& res, int status, const std::string& html) {
  res.status = status;
  res.set_content(html, "text/html; charset=utf-8");
}

void not_found(httplib::Response& res) {
  html_answer(res, 404,
              page("Page Not Found - JioSaavn",
                   "<main><h1>Page Not Found</h1><p>The page you are looking for does not "
                   "exist.</p></main>"));
}

void album_page(server_state__& s, const jiosaavn_album__& a, httplib::Response& res) {
  const catalogue__& c = s.catalogue;
  std::string cover = jiosaavn_cover_address(a.cover_file, 500, s.base);
  std::string songs;
  // The index order in a.songs is the track order on the page, since the list is an ordered one.
  for (std::size_t i : a.songs) {
    const jiosaavn_song__& song = c.jiosaavn_songs[i];
    songs += "<li class=\"track\"><a href=\"" + html_escape(jiosaavn_song_path(song)) + "\">" +
             shown(song.song) + "</a> <span class=\"duration\">" + html_escape(song.duration) +
             "</span> <span class=\"singers\">" + shown(song.singers) + "</span></li>";
  }
  // The page state as the site embeds it; which id markers it holds depends on the album.
  json_value state;
  // A reference into state. Its last use comes before state gains "params", so it need not outlive
  // that insertion.
  json_value& album = state["albumView"]["album"];
  album["title"] = a.title;
  album["year"] = a.year;
  album["image"] = cover;
  album["perma_url"] = jiosaavn_album_link(a);
  album["primary_artists"] = a.primary_artists;
  album["song_count"] = std::to_string(a.songs.size());
  // The two id markers are independent of each other: "both" passes both tests, and a value that
  // matches neither leaves the numeric id out of the page state. A reader of the page has to cope
  // with each case.
  if (a.page_marker == album_page_marker::album_id || a.page_marker == album_page_marker::both)
    album["album_id"] = a.id;
  if (a.page_marker == album_page_marker::params || a.page_marker == album_page_marker::both) {
    state["params"]["albumid"] = a.id;
    state["params"]["type"] = "album";
  }
  std::string title = shown(a.title);
  // The cover address and the texts are escaped for the markup, but the state goes through
  // script_json instead, because browsers do not decode HTML references inside a script element.
  // Titles in the state therefore keep the references the catalogue holds.
  html_answer(res, 200,
              page(title + " by " + shown(a.primary_artists) + " - JioSaavn",
                   "<main><section class=\"album\"><figure><img src=\"" + html_escape(cover) +
                       "\" alt=\"" + title + "\"></figure><h1>" + title + "</h1><p>" +
                       html_escape(a.year) + " \xC2\xB7 " + html_escape(a.language) + " \xC2\xB7 " +
                       shown(a.primary_artists) + "</p><ol class=\"track-list\">" + songs +
                       "</ol></section></main>\n<script>window.__INITIAL_DATA__ = " +
                       script_json(state) + ";</script>"));
}

void song_page(server_state__& s, const jiosaavn_song__& song, httplib::Response& res) {
  // song.album is an index into jiosaavn_albums and is used unchecked, so the catalogue must have
  // set it to an existing album.
  const jiosaavn_album__& a = s.catalogue.jiosaavn_albums[song.album];
  std::string title = shown(song.song);
  html_answer(res, 200,
              page(title + " - JioSaavn",
                   "<main><section class=\"song\"><h1>" + title + "</h1><p><a href=\"" +
                       html_escape(jiosaavn_album_path(a)) + "\">" + shown(a.title) +
                       "</a> \xC2\xB7 " + html_escape(song.duration) + " \xC2\xB7 " +
                       shown(song.singers) + "</p></section></main>"));
}

// The search page holds no hit: its script asks the site's search call after the delay and
// builds the list (or the "no results" notice) in the page.
void search_page(server_state__& s, const std::string& query, httplib::Response& res) {
  std::string script =
      "(function () {\n"
      "  var site = " +
      js_string(site_prefix) +
      ";\n"
      "  var query = " +
      js_string(query) +
      ";\n"
      "  var hrefFirst = " +
      (s.options.site_href_first ? "true" : "false") +
      ";\n"
      "  var delay = " +
      std::to_string(s.options.site_search_delay_ms) +
      ";\n"
      R"JS(  function el(tag, cls) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    return e;
  }
  function plain(text) {
    var t = document.createElement("textarea");
    t.innerHTML = text;
    return t.value;
  }
  function albumLink(title, href) {
    var a = el("a");
    if (hrefFirst) { a.setAttribute("href", href); a.setAttribute("title", title); }
    else { a.setAttribute("title", title); a.setAttribute("href", href); }
    return a;
  }
  function show(results) {
    var box = document.getElementById("search-results");
    box.textContent = "";
    if (!results.length) {
      var none = el("p", "search-empty");
      none.id = "no-results";
      none.textContent = "No results found for \u201c" + query + "\u201d";
      box.appendChild(none);
      return;
    }
    var list = el("ol", "o-list-bare o-layout");
    list.id = "album-results";
    results.forEach(function (hit) {
      var title = plain(hit.title);
      var path = hit.perma_url.replace(/^https?:\/\/[^\/]+/, "");
      var item = el("li", "o-layout__item"), snippet = el("div", "o-snippet");
      var article = el("article", "o-snippet__item"), figure = el("figure", "o-snippet__figure");
      var cover = albumLink(title, path), img = el("img");
      img.setAttribute("src", hit.image);
      img.setAttribute("alt", title);
      cover.appendChild(img);
      figure.appendChild(cover);
      var caption = el("div", "o-snippet__caption"), heading = el("h4", "u-h4 u-ellipsis");
      var name = albumLink(title, path);
      name.textContent = title;
      heading.appendChild(name);
      var line = el("p", "u-centi u-ellipsis"), sub = el("span");
      sub.textContent = plain(hit.subtitle);
      line.appendChild(sub);
      caption.appendChild(heading);
      caption.appendChild(line);
      article.appendChild(figure);
      article.appendChild(caption);
      snippet.appendChild(article);
      item.appendChild(snippet);
      list.appendChild(item);
    });
    box.appendChild(list);
  }
  setTimeout(function () {
    fetch(site + "/api.php?__call=search.getAlbumResults&_format=json&p=1&n=20&q=" +
          encodeURIComponent(query))
      .then(function (r) { return r.json(); })
      .then(function (data) { show(data.results || []); }, function () { show([]); });
  }, delay);
})();
)JS";
  // The status is 200 whether or not the search will find something, as it has not run yet. The id
  // "search-results" must match the one the script looks up, and the div stands before the script
  // so that it exists by then.
  html_answer(res, 200,
              page("Search Results - JioSaavn",
                   "<main class=\"search\"><h1 class=\"u-h2\">Albums</h1>"
                   "<div id=\"search-results\" class=\"search-results\">"
                   "<div class=\"loader\" id=\"loader\">Loading\xE2\x80\xA6</div></div></main>\n"
                   "<script>\n" +
                       script + "</script>"));
}

// The site's own search call, as its pages use it: search.getAlbumResults.
void search_call(server_state__& s, const httplib::Request& req, httplib::Response& res) {
  // A missing parameter reads as empty text, so a request without __call gets this error too.
  if (req.get_param_value("__call") != "search.getAlbumResults") {
    json_value v;
    v["error"]["code"] = "INPUT_INVALID";
    v["error"]["msg"] = "Invalid API call";
    answer_json(res, 400, v, json_style::compact);
    return;
  }
  const catalogue__& c = s.catalogue;
  // The web_site face lets in the albums marked site_search_only, which the JSON API's search
  // leaves out.
  std::vector<std::size_t> hits =
      search_jiosaavn_albums(c, req.get_param_value("q"), search_face::web_site, search_hits);
  json_value v;
  // Counted after the cap, so it does not exceed 20 even when more albums match.
  v["total"] = static_cast<int>(hits.size());
  v["start"] = 1;
  // Created before the loop so that a search without hits answers with an empty list.
  v["results"] = json_value::array();
  for (std::size_t i : hits) {
    const jiosaavn_album__& a = c.jiosaavn_albums[i];
    json_value hit;
    hit["id"] = a.id;
    hit["title"] = a.title;
    hit["subtitle"] = a.primary_artists;
    hit["type"] = "album";
    // A full public link; the page script cuts it down to its path before using it.
    hit["perma_url"] = jiosaavn_album_link(a);
    hit["image"] = jiosaavn_cover_address(a.cover_file, 150, s.base);
    hit["language"] = a.language;
    hit["year"] = a.year;
    hit["more_info"]["music"] = a.primary_artists;
    hit["more_info"]["song_count"] = std::to_string(a.songs.size());
    v["results"].push_back(hit);
  }
  answer_json(res, 200, v, json_style::compact);
}

}  // namespace

void jiosaavn_web_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                         httplib::Response& res) {
  // Everything but GET is refused before the path is looked at, HEAD included.
  if (req.method != "GET") {
    html_answer(res, 405,
                page("Method Not Allowed - JioSaavn", "<main><h1>Method Not Allowed</h1></main>"));
    return;
  }
  const catalogue__& c = s.catalogue;
  // Album and song addresses need exactly three parts: the kind, the slug and the token.
  std::vector<std::string> parts = split_path(path);
  const std::size_t n = parts.size();
  if (path.empty() || path == "/") {
    html_answer(res, 200, page("JioSaavn", "<main><h1>JioSaavn</h1></main>"));
  } else if (path == "/api.php") {
    search_call(s, req, res);
  } else if (n == 3 && parts[0] == "album") {
    // Only the token decides; the slug in parts[1] is not compared, so an address with a different
    // slug still gives the album.
    auto hit = c.jiosaavn_album_by_token.find(parts[2]);
    if (hit == c.jiosaavn_album_by_token.end()) return not_found(res);
    album_page(s, c.jiosaavn_albums[hit->second], res);
  } else if (n == 3 && parts[0] == "song") {
    // As for albums, the slug is ignored and an unknown token gives the 404 page.
    auto hit = c.jiosaavn_song_by_token.find(parts[2]);
    if (hit == c.jiosaavn_song_by_token.end()) return not_found(res);
    song_page(s, c.jiosaavn_songs[hit->second], res);
  } else if (n >= 2 && parts[0] == "search" && parts[1] == "album") {
    // The query is everything after /search/album/, as the address wrote it.
    const std::string head = site_prefix + "/search/album/";
    // The target is the address before decoding, so an encoded "/" or "?" in the query is still
    // told apart from a real one. "/jiosaavn-web/search/album/AC%2FDC?x=1" loses "?x=1" here and
    // yields the query "AC/DC".
    std::string target = req.target.substr(0, req.target.find('?'));
    // False when the target is shorter than the head or spells it differently, for instance
    // without the last slash. The page then gets an empty query, and substr is not called with a
    // start beyond the end.
    bool as_written = target.compare(0, head.size(), head) == 0;
    search_page(s, as_written ? percent_decode(target.substr(head.size())) : "", res);
  } else {
    not_found(res);
  }
}
