// Access tokens handed out by the accounts service and checked by the Web API. A token can
// be limited to a number of Web API requests, after which it counts as expired.
#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// URL-safe random text (about 4/3 of bytes characters), shaped like the service's tokens.
std::string random_token_text(std::size_t bytes);

enum class token_verdict { valid, missing, malformed, unknown, expired };

struct token_check__ {
  token_verdict verdict = token_verdict::missing;
  bool user = false;  // a user's token (--user-token or a login), not a client-credentials one
  std::string user_id;  // a login's user; empty for --user-token, which owns every playlist
};

class token_store__ {
 public:
  // requests_per_token 0: tokens never expire.
  token_store__(int requests_per_token, const std::vector<std::string>& user_tokens);
  std::string issue();
  // A token of the user who logged in (spotify_login.h).
  std::string issue_user(const std::string& user_id);
  // Judges an Authorization header value; a valid token has one more request counted.
  token_check__ check(const std::string& authorization);

 private:
  struct token__ {
    bool user = false;
    std::string user_id;
    int requests = 0;
  };
  std::string add(const token__& t);
  int requests_per_token_;
  std::mutex mutex_;
  std::unordered_map<std::string, token__> tokens_;
};
