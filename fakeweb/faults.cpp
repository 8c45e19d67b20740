/*
 * Parses fault rules and replaces finished answers with broken ones. parse_fault turns a text into
 * a rule, answer_faults__ keeps the rules and one request counter for each service they name, and
 * apply runs after the service has filled the response, because some faults need its body. The
 * playlist functions are separate: one counts the edits due at a request number, the other applies
 * that many to a copy.
 */
#include "faults.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "answer.h"
#include "deezer_objects.h"
#include "spotify_objects.h"

namespace {

const char maintenance_page[] =
    "<!DOCTYPE html>\n<html><head><title>Down for maintenance</title></head>\n"
    "<body><h1>We'll be back soon</h1></body></html>\n";
const char bad_gateway_page[] =
    "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n"
    "<body>\r\n<center><h1>502 Bad Gateway</h1></center>\r\n</body>\r\n</html>\r\n";

bool parse_kind(const std::string& text, fault_rule__& out) {
  static const std::map<std::string, fault_kind> named = {
      {"html", fault_kind::html}, {"html502", fault_kind::html_502}, {"empty", fault_kind::empty},
      {"cut", fault_kind::cut},   {"drop", fault_kind::drop},       {"busy", fault_kind::busy},
      {"stall", fault_kind::stall},
      {"deep", fault_kind::deep}, {"429", fault_kind::too_many},    {"redirect", fault_kind::redirect},
      {"redirect-file", fault_kind::redirect_file},
  };
  // Names are looked up before numbers, so "429" becomes too_many. Other texts must be a status
  // from 500 to 599: "503" is taken, "404" refused.
  auto found = named.find(text);
  if (found != named.end()) {
    out.kind = found->second;
    return true;
  }
  out.kind = fault_kind::server_error;
  return parse_count(text, out.status) && out.status >= 500 && out.status <= 599;
}

bool parse_numbers(const std::string& text, std::set<long>& out) {
  // The bound includes text.size(), so the empty piece after a trailing comma is also put to
  // parse_count. For "3,4" the pieces are "3" and "4", and start ends at 4, past the size of 3.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t comma = std::min(text.find(',', start), text.size());
    int n = 0;
    if (!parse_count(text.substr(start, comma - start), n) || n == 0) return false;
    out.insert(n);
    start = comma + 1;
  }
  return true;
}

bool takes(const fault_rule__& rule, long number) {
  // The test for every > 0 also guards the remainder against division by zero. With every 3,
  // requests 3, 6 and 9 are taken.
  return (rule.every > 0 && number % rule.every == 0) || rule.at.count(number) > 0;
}

void redirect_to(httplib::Response& res, int status, const std::string& location) {
  res.status = status;
  res.set_header("Location", location);
  res.set_content("Moved\n", "text/plain");
}

int break_answer(const fault_rule__& rule, const std::string& address, int retry_after, httplib::Response& res) {
  switch (rule.kind) {
    case fault_kind::server_error:
      answer_json(res, rule.status, spotify_error(rule.status, "Server error"), json_style::compact);
      break;
    case fault_kind::html:
      res.status = 200;
      res.set_content(maintenance_page, "text/html; charset=utf-8");
      break;
    case fault_kind::html_502:
      res.status = 502;
      res.set_content(bad_gateway_page, "text/html");
      break;
    case fault_kind::empty:
      res.status = 200;
      res.set_content("", "application/json; charset=utf-8");
      break;
    case fault_kind::cut:
      // The status stays as the service set it. A body of 101 bytes keeps its first 50.
      res.set_content(res.body.substr(0, res.body.size() / 2), res.get_header_value("Content-Type"));
      break;
    case fault_kind::drop: {
      // The headers promise a body that never comes: the client sees the connection close.
      std::size_t promised = std::max<std::size_t>(res.body.size(), 1);
      // Cleared only after its size was read. The promised length is at least 1, so even an empty
      // answer ends with a byte missing.
      res.body.clear();
      res.set_content_provider(promised, "application/json",
                               [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      return 0;
    }
    case fault_kind::stall: {
      // The headers promise a body, and the connection is held open without a byte of it.
      std::size_t promised = std::max<std::size_t>(res.body.size(), 1);
      res.body.clear();
      res.set_content_provider(promised, "application/json", [](std::size_t, std::size_t, httplib::DataSink& sink) {
        // 200 waits of 100 ms make the 20 seconds. Checking the sink each time ends the wait early
        // once the client has gone.
        for (int waited_ms = 0; waited_ms < 20000 && sink.is_writable(); waited_ms += 100)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return false;
      });
      return 0;
    }
    case fault_kind::busy:
      answer_json(res, 200, deezer_error("Exception", "Service busy", 700), json_style::escaped);
      break;
    case fault_kind::deep: {
      const std::size_t depth = 100000;
      res.status = 200;
      res.set_content(std::string(depth, '[') + std::string(depth, ']'), "application/json; charset=utf-8");
      break;
    }
    case fault_kind::too_many:
      answer_json(res, 429, spotify_error(429, "Too many requests"), json_style::compact);
      res.set_header("Retry-After", std::to_string(retry_after));
      break;
    case fault_kind::redirect:
      redirect_to(res, 301, address);
      break;
    case fault_kind::redirect_file:
      redirect_to(res, 302, "file:///etc/passwd");
      break;
  }
  return res.status;
}

}  // namespace

bool parse_fault(const std::string& text, bool every, fault_rule__& out, std::string& error) {
  out = fault_rule__();
  std::size_t first = text.find(':');
  // Without a first colon the second is npos as well; searching from npos + 1 would wrap round to
  // the start of the text.
  std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  // For "deezer-api:busy:3,4" the colons are at 10 and 15. A text that starts with a colon names
  // no service and is refused.
  bool ok = second != std::string::npos && first > 0;
  if (ok) {
    out.service = text.substr(0, first);
    ok = parse_kind(text.substr(first + 1, second - first - 1), out);
  }
  if (ok) {
    std::string when = text.substr(second + 1);
    if (every) {
      int n = 0;
      ok = parse_count(when, n) && n > 0;
      out.every = n;
    } else {
      ok = parse_numbers(when, out.at);
    }
  }
  if (!ok) error = "not a fault rule (SERVICE:KIND:" + std::string(every ? "N" : "LIST") + "): " + text;
  return ok;
}

answer_faults__::answer_faults__(const std::vector<fault_rule__>& rules, int retry_after)
    : rules_(rules), retry_after_(retry_after) {
  // The keys are settled here and never change later, so apply can search the map from several
  // threads without a lock. try_emplace builds the atomic in place, as it cannot be copied, and
  // leaves the counter alone when a second rule names the same service.
  for (const fault_rule__& rule : rules_) counts_.try_emplace(rule.service, 0);
}

int answer_faults__::apply(const std::string& service, const std::string& address, httplib::Response& res) {
  auto count = counts_.find(service);
  if (count == counts_.end()) return res.status;
  // The atomic increment returns the new value, so requests that arrive together still get
  // different numbers.
  long number = ++count->second;
  // The first rule in the list that takes the number wins, and later ones are not tried.
  for (const fault_rule__& rule : rules_)
    if (rule.service == service && takes(rule, number)) return break_answer(rule, address, retry_after_, res);
  return res.status;
}

std::size_t playlist_edits(const std::set<long>& edit_at, long request_number) {
  // upper_bound counts numbers equal to the request's as well: with edits at 3 and 7, request 5
  // sees one edit and request 7 sees two.
  return static_cast<std::size_t>(std::distance(edit_at.begin(), edit_at.upper_bound(request_number)));
}

spotify_playlist__ edited_playlist(const spotify_playlist__& p, std::size_t edits) {
  spotify_playlist__ edited = p;
  // The minimum stops at an empty playlist when there are more edits than entries. The erasing
  // happens on the copy, so p stays whole.
  edited.entries.erase(edited.entries.begin(),
                       edited.entries.begin() + static_cast<long>(std::min(edits, edited.entries.size())));
  return edited;
}
