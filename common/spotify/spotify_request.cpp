#include "spotify_request.h"

#include <chrono>
#include <thread>

#include "json_read.h"
#include "settings.h"
#include "spotify_stop.h"
#include "text.h"
#include "web_request.h"

namespace {

// curl appends the HTTP status and the Retry-After header after the body, on a line of
// their own, so that one run tells the body, the status and the wait apart.
const char status_line_config[] = "write-out = \"\\n%{http_code} %header{retry-after}\"\n";

// The Retry-After seconds; 1 when absent or not a number of seconds.
long long retry_after_seconds(const std::string& text) {
  if (!is_int(text)) return 1;
  long long seconds = 0;
  for (char c : text) {
    seconds = seconds * 10 + (c - '0');
    if (seconds > 10000000000LL) break;  // already far beyond any wait that is slept
  }
  return seconds < 1 ? 1 : seconds;
}

spotify_answer__ run_once(const std::string& request, const std::vector<std::string>& values,
                          const std::string& config, long long* wait) {
  spotify_answer__ answer;
  std::string output = curl_request(request, values, &answer.status, config + status_line_config);
  std::size_t end = output.rfind('\n');
  if (end == std::string::npos) {
    answer.text = output;
    return answer;
  }
  answer.text = output.substr(0, end);
  std::string trailer = output.substr(end + 1);
  std::size_t blank = trailer.find(' ');
  std::string code = trailer.substr(0, blank);
  if (!s2i(code, &answer.http_code)) answer.http_code = 0;
  *wait = retry_after_seconds(blank == std::string::npos ? std::string() : trailer.substr(blank + 1));
  return answer;
}

}  // namespace

spotify_answer__ spy_request(const std::string& request, const std::vector<std::string>& values,
                             const std::string& config) {
  for (int waits = 0;; ++waits) {
    long long wait = 0;
    spotify_answer__ answer = run_once(request, values, config, &wait);
    if (answer.http_code != 429) return answer;
    if (wait > spy_longest_wait || waits == spy_rate_limit_retries)
      throw spotify_stop__{spotify_stop__::rate_limited, wait};
    std::this_thread::sleep_for(std::chrono::seconds(wait));
  }
}

spotify_answer__ spy_api_get(const std::string& path, const std::vector<std::string>& values,
                             const std::string& token) {
  std::vector<std::string> checked = values;
  checked.push_back(token);
  std::string request = "-X \"GET\" \"" + settings().spotify_api_url + path +
                        "\" -H \"Accept: application/json\" -H \"Content-Type: application/json\"";
  return spy_request(request, checked, curl_config_header("Authorization: Bearer " + token));
}

bool spy_token_expired(const Json::Value& answer) {
  std::string message = json_text(json_member(json_member(answer, "error"), "message"));
  return message == "The access token expired" || message == "Missing/invalid/expired access token";
}
