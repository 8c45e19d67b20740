#include "spotify_login_listener.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "encoders.h"
#include "no_answer.h"
#include "os_http_server.h"
#include "spotify_stop.h"

namespace {

std::string page(const std::string& heading, const std::string& text) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + encode_html_chars(heading) +
         "</title></head>\n<body><h1>" + encode_html_chars(heading) + "</h1>\n<p>" + encode_html_chars(text) +
         "</p></body></html>\n";
}

const char back_to_terminal[] = "You can close this page and return to the terminal.";

// What the listener's thread and the waiting thread share.
struct exchange__ {
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;      // the login has its outcome: every later redirect is turned away
  bool code_came = false;  // a redirect with this login's state brought a code
  std::string code;
  bool page_ready = false;  // the answer for the browser that brought the code
  std::string page;
  int page_status = 200;
  spy_login_result__ result;
};

const char html[] = "text/html; charset=utf-8";

void answer(http_reply__& reply, int status, const std::string& body) {
  reply.status = status;
  reply.content_type = html;
  reply.body = body;
}

void answer_redirect(exchange__& x, const http_served__& req, http_reply__& res, const std::string& state) {
  std::unique_lock<std::mutex> lock(x.mutex);
  if (x.ended || x.code_came) return answer(res, 409, page("This login is over", back_to_terminal));
  // A stray request (an old tab, another page) must not end the login: it is turned away and
  // the wait goes on.
  if (served_param(req, "state") != state)
    return answer(res, 400,
                  page("Not this login",
                       "This answer does not belong to the login the program is waiting for (its state does not "
                       "match), so it was not used."));
  if (served_has_param(req, "error")) {
    x.ended = true;
    x.result.outcome = spy_login_result__::declined;
    x.result.error = served_param(req, "error");
    x.changed.notify_all();
    return answer(res, 200, page("Login not completed", "Spotify answered: " + x.result.error + ". " + back_to_terminal));
  }
  if (served_param(req, "code").empty())
    return answer(res, 400, page("No login here", "This address carries no authorization code."));
  x.code_came = true;
  x.code = served_param(req, "code");
  x.changed.notify_all();
  // The browser learns how the exchange went: the waiting thread makes it and says so.
  x.changed.wait_for(lock, std::chrono::seconds(120), [&] { return x.page_ready; });
  answer(res, x.page_ready ? x.page_status : 503, x.page_ready ? x.page : page("Login not completed", back_to_terminal));
}

// The answer the browser gets once the code was exchanged.
void tell_browser(exchange__& x, int status, const std::string& heading, const std::string& text) {
  std::lock_guard<std::mutex> lock(x.mutex);
  x.page_status = status;
  x.page = page(heading, text + " " + back_to_terminal);
  x.page_ready = true;
  x.ended = true;
  x.changed.notify_all();
}

}  // namespace

spy_login_result__ spy_login(const std::string& client_id, int port, int wait_seconds,
                             const std::function<void(const std::string& address, int port, bool fell_back)>& listening) {
  spy_pkce__ pkce = spy_make_pkce();
  // Without fresh random values a stray redirect could pass for this login's (never seen: the
  // system's generator does not fail).
  if (pkce.state.empty() || pkce.verifier.empty()) return spy_login_result__{};
  exchange__ x;
  // Two at once: a stray request is answered while the browser that brought the code waits
  // for its page. One request per connection, so an idle one holds no thread. The server's
  // end (its destructor) ends the listener on every way out, an exception included.
  http_server server(
      [&](const http_served__& req, http_reply__& res) {
        if (req.path != "/callback") return answer(res, 404, page("Not found", "This is not the login's address."));
        answer_redirect(x, req, res, pkce.state);
      },
      {2, 1});

  int bound = port > 0 ? server.listen(port) : -1;
  const bool fell_back = port > 0 && bound < 0;
  if (bound < 0) bound = server.listen(0);
  if (bound <= 0) return spy_login_result__{};
  const std::string redirect_uri = spy_redirect_uri(bound);

  listening(spy_authorize_address(client_id, redirect_uri, pkce), bound, fell_back);

  std::string code;
  {
    std::unique_lock<std::mutex> lock(x.mutex);
    bool came = x.changed.wait_for(lock, std::chrono::seconds(wait_seconds), [&] { return x.ended || x.code_came; });
    if (!came) {
      x.ended = true;
      spy_login_result__ timed_out;
      timed_out.outcome = spy_login_result__::timed_out;
      return timed_out;
    }
    if (x.ended) return x.result;
    code = x.code;
  }
  spy_login_grant__ grant;
  try {
    grant = spy_exchange_code(client_id, code, redirect_uri, pkce.verifier);
  } catch (const no_answer__&) {
    tell_browser(x, 503, "Login not completed", "Spotify did not answer; try again later.");
    throw;
  } catch (const spotify_stop__& stop) {
    tell_browser(x, 503, "Login not completed",
                 "Spotify asks to wait " + std::to_string(stop.wait_seconds) +
                     " seconds before its next answer (rate limit); try again then.");
    throw;
  }
  spy_login_result__ result;
  if (grant.granted && !grant.refresh_token.empty()) {
    result.outcome = spy_login_result__::granted;
    result.access_token = grant.access_token;
    result.refresh_token = grant.refresh_token;
    tell_browser(x, 200, "Logged in", "The login worked.");
  } else {
    result.outcome = spy_login_result__::refused;
    result.error = grant.error;
    tell_browser(x, 400, "Login not completed", "Spotify refused the login: " + grant.error + ".");
  }
  return result;
}
