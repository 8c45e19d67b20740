// Access tokens handed out by the accounts service and checked by the Web API. A token can
// be limited to a number of Web API requests, after which it counts as expired.
#pragma once
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

enum class token_verdict { valid, missing, malformed, unknown, expired };

struct token_check__ {
  token_verdict verdict = token_verdict::missing;
  bool user = false;  // a user's token (given with --user-token), not a client-credentials one
};

class token_store__ {
 public:
  // requests_per_token 0: tokens never expire.
  token_store__(int requests_per_token, const std::vector<std::string>& user_tokens);
  std::string issue();
  // Judges an Authorization header value; a valid token has one more request counted.
  token_check__ check(const std::string& authorization);

 private:
  struct token__ {
    bool user = false;
    int requests = 0;
  };
  int requests_per_token_;
  std::mutex mutex_;
  std::unordered_map<std::string, token__> tokens_;
};
