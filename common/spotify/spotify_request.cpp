#include "spotify_request.h"

#include "backoff.h"
#include "json_read.h"
#include "no_answer.h"
#include "settings.h"
#include "spotify_stop.h"
#include "web_request.h"

spotify_answer__ spy_request(const http_request__& request) {
  static backoff__ spotify;
  spotify_answer__ answer;
  // A request that cannot be sent never will be: no try, the answer of a request that got none.
  if (!http_sendable(request)) {
    answer.status = 1;
    return answer;
  }
  bool answered = with_retries(spotify, [&] {
    web_answer__ got = web_exchange(request);
    for (int waits = 0; got.http_code == 429; ++waits) {
      long long wait = retry_after_seconds(got.retry_after);
      if (wait > spy_longest_wait || waits == spy_rate_limit_retries)
        throw spotify_stop__{spotify_stop__::rate_limited, wait};
      // Spotify counts the requests of every song in flight: all of them wait.
      hold_service(spotify, wait * 1000);
      wait_for_service(spotify);
      got = web_exchange(request);
    }
    if (!usable_json_answer(got, answer.json)) return false;
    answer.text = got.text;
    answer.status = got.status;
    answer.http_code = got.http_code;
    return true;
  });
  if (!answered) throw no_answer__{"Spotify"};
  return answer;
}

spotify_answer__ spy_api_get(const std::string& path, const std::string& token) {
  http_request__ request;
  request.address = settings().spotify_api_url + path;
  request.headers = {"Accept: application/json", "Content-Type: application/json", "Authorization: Bearer " + token};
  return spy_request(request);
}

bool spy_token_expired(const json_value& answer) {
  std::string message = json_text(json_member(json_member(answer, "error"), "message"));
  return message == "The access token expired" || message == "Missing/invalid/expired access token";
}
