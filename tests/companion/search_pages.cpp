/*
 * Serves search pages whose content a script builds in the browser, and counts how often each was
 * asked for. Tests register pages with add(); the server's handler looks them up by the decoded
 * query and has page_html turn them into HTML. The pages and the counts are shared between test
 * and server threads, so they are touched only under lock_. The constructor binds the port and
 * then starts the listening thread, which the destructor stops and joins.
 */
#include "search_pages.h"

#include <cctype>

#include "encoders.h"

// Has to equal the closing tags of the last hit plus the list's own end as page_html writes them;
// a change to that markup must be made here too.
const char* const hit_list_end = "</span></p></div></article></div></li></ol>";

namespace {

// A JavaScript text literal holding text: every byte outside plain ASCII letters and digits
// as an escape, so nothing in it can end the literal or the script.
std::string js_literal(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "'";
  // unsigned char matters: a negative value would be undefined for isalnum and would index before
  // the start of hex. For example '<', 0x3c, gives hex[3] and hex[12], that is \x3c.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == ' ') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "'";
}

std::string page_html(const search_page__& page, const std::string& first_script) {
  std::string list;
  if (!page.hits.empty()) {
    list = "<ol class=\"o-list\">";
    for (const search_hit__& hit : page.hits)
      list += "<li><div class=\"o-block\"><article class=\"o-flag\"><figure><img src=\"/i.jpg\"></figure>"
              "<div class=\"o-caption\"><h4><a title=\"" + encode_html_chars(hit.title) + "\" href=\"" + hit.link +
              "\">" + encode_html_chars(hit.title) + "</a></h4><p><span>Album</span></p></div></article></div></li>";
    list += "</ol>";
  }
  // Without hits the script only unhides the notice that is already in the page.
  std::string build = page.hits.empty()
                          ? "document.getElementById('none').style.display = 'block';"
                          : "document.getElementById('root').innerHTML = " + js_literal(list) + ";";
  std::string script = page.settles ? "setTimeout(function () { " + build + " }, " +
                                          std::to_string(page.delay_ms) + ");"
                                    : "";
  // The scripts stand in separate elements, so an error thrown by the first does not keep the
  // second from running.
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Search</title></head><body>"
         "<nav><ul><li><a href=\"/home\">Home</a></li></ul></nav>"
         "<div id=\"root\"></div><div id=\"none\" style=\"display:none\">No results found</div>"
         "<script>" + first_script + "</script><script>" + script + "</script></body></html>";
}

}  // namespace

search_pages::search_pages() {
  server_.Get(R"(/jiosaavn-web/search/album/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
    // The server has decoded the path by now, so a request for Dil%20Bechara finds the page added
    // as "Dil Bechara".
    std::string query = req.matches[1];
    std::lock_guard<std::mutex> hold(lock_);
    // Counted before the lookup, so requests for unknown pages, answered with 404, count too.
    ++requests_[query];
    auto page = pages_.find(query);
    if (page == pages_.end()) {
      res.status = 404;
      res.set_content("<html><body>Not Found</body></html>", "text/html");
      return;
    }
    res.set_content(page_html(page->second.first, page->second.second), "text/html; charset=utf-8");
  });
  // Bound before the thread starts, so that base() has the real port as soon as the constructor
  // returns.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

search_pages::~search_pages() {
  // stop() makes the listening call return; without it the join would wait forever.
  server_.stop();
  thread_.join();
}

std::string search_pages::base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/jiosaavn-web"; }

void search_pages::add(const std::string& query, const search_page__& page, const std::string& first_script) {
  std::lock_guard<std::mutex> hold(lock_);
  pages_[query] = {page, first_script};
}

int search_pages::requests(const std::string& query) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = requests_.find(query);
  // A query that was never requested has no entry and counts as 0.
  return it == requests_.end() ? 0 : it->second;
}
