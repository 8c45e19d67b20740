/*
 * Creates random access tokens and judges the Authorization headers that bring them back. Tokens
 * given at construction and those issued later share one map, so check treats them alike. The
 * mutex guards that map and the request counts in it, and random text is made before it is taken.
 */
#include "tokens.h"

#include <sodium.h>

#include <vector>

std::string random_token_text(std::size_t bytes) {
  std::vector<unsigned char> random(bytes);
  randombytes_buf(random.data(), random.size());
  // The length macro counts the terminating NUL: 3 bytes need 5 characters here, of which 4 remain
  // after the resize.
  std::string text(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(&text[0], text.size(), random.data(), random.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

token_store__::token_store__(int requests_per_token, const std::vector<std::string>& user_tokens)
    : requests_per_token_(requests_per_token) {
  for (const std::string& t : user_tokens) tokens_[t].user = true;
}

std::string token_store__::issue() { return add(token__()); }

std::string token_store__::issue_user(const std::string& user_id) {
  token__ t;
  t.user = true;
  t.user_id = user_id;
  return add(t);
}

std::string token_store__::add(const token__& t) {
  // Shaped like the service's own tokens: "BQ" and about a hundred URL-safe characters.
  std::string token = "BQ" + random_token_text(78);
  std::lock_guard<std::mutex> lock(mutex_);
  tokens_[token] = t;
  return token;
}

token_check__ token_store__::check(const std::string& authorization) {
  token_check__ result;
  if (authorization.empty()) return result;
  const std::string scheme = "Bearer ";
  // The scheme is compared with its case and its one blank; "Bearer " with nothing after it is
  // malformed too.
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
  // Filled in before the limit is tested, so an expired verdict also names the user.
  result.user = found->second.user;
  result.user_id = found->second.user_id;
  // With a limit of 2, the third check finds requests at 2 and is refused without being counted.
  if (requests_per_token_ > 0 && found->second.requests >= requests_per_token_) {
    result.verdict = token_verdict::expired;
    return result;
  }
  ++found->second.requests;
  result.verdict = token_verdict::valid;
  return result;
}
