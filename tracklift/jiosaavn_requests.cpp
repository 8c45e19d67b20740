/*
 * Fetches JSON, pages and cover bytes by GET, repeating a request while its answer is transient or
 * unusable. Each getter first turns away an address that may not be asked, then gives
 * with_retries_after a lambda that returns false to try again and true to settle. The backoff__
 * objects are shared by the calls to one service, so what one call learns about it carries over to
 * the next.
 */
#include "jiosaavn_requests.h"

#include <utility>

#include "backoff.h"
#include "image_check.h"
#include "no_answer.h"
#include "web_request.h"

namespace {

// One per service, as backoff.h wants: a service that is down is not waited for again.
backoff__ json_api;
backoff__ web_site;
backoff__ covers;

// No usable answer yet: no response, a server error, or "busy" (429, the image proxy's "too
// many images" among them), whose Retry-After says how long to wait.
bool transient(const web_answer__& answer, int& asked_wait_ms) {
  if (answer.http_code == 429) {
    long long seconds = retry_after_seconds(answer.retry_after);
    // Compared in seconds before multiplying, so a huge Retry-After cannot overflow the int.
    // Beyond the limit the wait becomes the limit plus one millisecond, still recognisable as too
    // long; within it, 3 seconds become 3000.
    asked_wait_ms = seconds > backoff_longest_asked_wait_ms / 1000 ? backoff_longest_asked_wait_ms + 1
                                                                    : static_cast<int>(seconds * 1000);
    return true;
  }
  // A 4xx other than 429 is not transient when status is 0: asking again would bring the same
  // refusal, so the callers settle it themselves.
  return answer.status != 0 || answer.http_code <= 0 || answer.http_code >= 500;
}

bool may_ask(const std::string& address) { return web_address(address) && http_address_ok(address); }

}  // namespace

bool web_address(const std::string& address) {
  return address.compare(0, 7, "http://") == 0 || address.compare(0, 8, "https://") == 0;
}

std::string jiosaavn_api_get(const std::string& address) {
  if (!may_ask(address)) return std::string();
  std::string text;
  bool answered = with_retries_after(json_api, [&](int& asked_wait_ms) {
    web_answer__ answer = web_get(address);
    json_value parsed;
    if (transient(answer, asked_wait_ms) || !usable_json_answer(answer, parsed)) return false;
    text = answer.text;
    return true;
  });
  if (!answered) throw no_answer__{"JioSaavn"};
  return text;
}

std::string jiosaavn_page_get(const std::string& address) {
  if (!may_ask(address)) return std::string();
  web_answer__ answer;
  bool answered = with_retries_after(web_site, [&](int& asked_wait_ms) {
    answer = web_get(address);
    return !transient(answer, asked_wait_ms);
  });
  if (!answered) throw no_answer__{"JioSaavn"};
  // Codes from 500 up were tried again and ended in the throw, so what turns into an empty page
  // here is a 4xx.
  return answer.http_code < 400 ? answer.text : std::string();
}

std::string cover_get(const std::string& address) {
  if (!may_ask(address)) return std::string();
  http_request__ request;
  request.address = address;
  request.follow_redirects = true;
  std::string bytes;
  bool answered = with_retries_after(covers, [&](int& asked_wait_ms) {
    web_answer__ answer = web_exchange(request);
    if (transient(answer, asked_wait_ms)) return false;
    // bytes stays empty, which download_cover takes as a refusal: it returns 0 and stores nothing.
    if (answer.http_code >= 400) return true;  // refused for good: no cover
    if (answer.http_code < 200 || answer.http_code > 299 || !whole_image(answer.text)) return false;
    bytes = std::move(answer.text);
    return true;
  });
  if (!answered) throw no_answer__{"cover"};
  return bytes;
}
