#include "tokens.h"

#include <sodium.h>

token_store__::token_store__(int requests_per_token, const std::vector<std::string>& user_tokens)
    : requests_per_token_(requests_per_token) {
  for (const std::string& t : user_tokens) tokens_[t].user = true;
}

std::string token_store__::issue() {
  // Shaped like the service's own tokens: "BQ" and about a hundred URL-safe characters.
  unsigned char random[78];
  randombytes_buf(random, sizeof random);
  char text[sodium_base64_ENCODED_LEN(sizeof random, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, random, sizeof random,
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  std::string token = "BQ" + std::string(text);
  std::lock_guard<std::mutex> lock(mutex_);
  tokens_[token] = token__();
  return token;
}

token_check__ token_store__::check(const std::string& authorization) {
  token_check__ result;
  if (authorization.empty()) return result;
  const std::string scheme = "Bearer ";
  if (authorization.compare(0, scheme.size(), scheme) != 0 ||
      authorization.size() == scheme.size()) {
    result.verdict = token_verdict::malformed;
    return result;
  }
  std::string token = authorization.substr(scheme.size());
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = tokens_.find(token);
  if (found == tokens_.end()) {
    result.verdict = token_verdict::unknown;
    return result;
  }
  result.user = found->second.user;
  if (requests_per_token_ > 0 && found->second.requests >= requests_per_token_) {
    result.verdict = token_verdict::expired;
    return result;
  }
  ++found->second.requests;
  result.verdict = token_verdict::valid;
  return result;
}
