/*
 * Holds pending logins, codes and refresh tokens in memory under random keys, with one mutex
 * guarding all of them and the grant counter. Requests and codes are erased when taken, while
 * refresh tokens stay and are marked as used.
 */
#include "login_store.h"

#include "tokens.h"

// Locks the mutex itself, and the mutex is not recursive, so a caller must not hold it already.
std::string login_store__::add(logins__& into, const std::string& key, const login_request__& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  into[key] = request;
  return key;
}

// Finding, copying and erasing happen under one lock, so of two threads with the same key only one
// succeeds. On false, out is left unchanged.
bool login_store__::take(logins__& from, const std::string& key, login_request__& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = from.find(key);
  if (found == from.end()) return false;
  out = found->second;
  from.erase(found);
  return true;
}

std::string login_store__::add_request(const login_request__& request) {
  return add(requests_, random_token_text(18), request);
}

bool login_store__::take_request(const std::string& id, login_request__& out) { return take(requests_, id, out); }

std::string login_store__::add_code(const login_request__& request) {
  return add(codes_, "AQ" + random_token_text(96), request);
}

bool login_store__::take_code(const std::string& code, login_request__& out) { return take(codes_, code, out); }

std::string login_store__::add_refresh_token(const std::string& client_id) {
  std::string token = "AQ" + random_token_text(96);
  std::lock_guard<std::mutex> lock(mutex_);
  refresh_tokens_[token] = refresh__{client_id, false};
  return token;
}

refresh_verdict login_store__::take_refresh_token(const std::string& token, std::string& client_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = refresh_tokens_.find(token);
  if (found == refresh_tokens_.end()) return refresh_verdict::unknown;
  // Filled in before the used check, so the caller learns the client of a spent token too.
  client_id = found->second.client_id;
  if (found->second.used) return refresh_verdict::used;
  // Marked instead of erased, so that a second try is answered with "used" and not "unknown".
  found->second.used = true;
  return refresh_verdict::fresh;
}

long login_store__::count_refresh_grant() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ++refresh_grants_;
}
