// What the accounts service keeps of users' logins while the server runs: approval requests
// waiting for the user's decision, authorization codes and refresh tokens. Each is good for
// one use only.
#pragma once
#include <mutex>
#include <string>
#include <unordered_map>

// One login as the app asked for it at /authorize.
struct login_request__ {
  std::string client_id;
  std::string redirect_uri;
  std::string challenge;  // S256 code challenge
  std::string state;      // empty when the app sent none
  std::string scope;
};

enum class refresh_verdict { fresh, used, unknown };

class login_store__ {
 public:
  // An id for the approval page's forms.
  std::string add_request(const login_request__& request);
  // The request, removed; false when unknown or already decided.
  bool take_request(const std::string& id, login_request__& out);
  std::string add_code(const login_request__& request);
  // The login the code was given for; false when unknown or used. Any try uses it up.
  bool take_code(const std::string& code, login_request__& out);
  std::string add_refresh_token(const std::string& client_id);
  // Uses the refresh token up; client_id receives its client when it was known.
  refresh_verdict take_refresh_token(const std::string& token, std::string& client_id);
  // Counts a refresh grant: its number, from 1.
  long count_refresh_grant();

 private:
  struct refresh__ {
    std::string client_id;
    bool used = false;
  };
  using logins__ = std::unordered_map<std::string, login_request__>;
  std::string add(logins__& into, const std::string& key, const login_request__& request);
  bool take(logins__& from, const std::string& key, login_request__& out);
  std::mutex mutex_;
  logins__ requests_;
  logins__ codes_;
  std::unordered_map<std::string, refresh__> refresh_tokens_;
  long refresh_grants_ = 0;
};
