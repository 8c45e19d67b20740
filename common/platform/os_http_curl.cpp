// The requests of os_http.h through libcurl. Each service has its own easy handles, and an
// easy handle keeps its connections (and its loaded CA bundle) from one request to the next;
// a request takes an idle handle of its service, or a new one when all are busy, and hands
// it back afterwards. Names looked up and TLS sessions are shared by all handles.
#include "os_http.h"

#include <curl/curl.h>
#include <strings.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr long connect_limit_ms = 10000;
constexpr long slow_bytes_per_second = 100;
constexpr long most_redirects = 5;

class handle_pool {
 public:
  handle_pool() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }

  CURL* take(const std::string& service) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      std::vector<CURL*>& idle = idle_[service];
      if (!idle.empty()) {
        CURL* handle = idle.back();
        idle.pop_back();
        return handle;
      }
    }
    CURL* handle = curl_easy_init();
    if (handle) curl_easy_setopt(handle, CURLOPT_SHARE, share_);  // kept through curl_easy_reset
    return handle;
  }

  void give_back(const std::string& service, CURL* handle) {
    std::lock_guard<std::mutex> hold(mutex_);
    idle_[service].push_back(handle);
  }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* pool) {
    static_cast<handle_pool*>(pool)->share_locks_[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* pool) {
    static_cast<handle_pool*>(pool)->share_locks_[data].unlock();
  }

  std::mutex mutex_;
  std::map<std::string, std::vector<CURL*>> idle_;  // by service
  CURLSH* share_ = nullptr;
  std::mutex share_locks_[CURL_LOCK_DATA_LAST];
};

// Never torn down: a request made from an exit handler still finds it.
handle_pool& pool() {
  static handle_pool* const the_pool = new handle_pool;
  return *the_pool;
}

// "scheme://host:port" of the address, the port spelt out; empty when it does not parse.
std::string service_of(const std::string& address) {
  CURLU* url = curl_url();
  std::string service;
  char *scheme = nullptr, *host = nullptr, *port = nullptr;
  if (url && curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
    service = std::string(scheme) + "://" + host + ":" + port;
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(url);
  return service;
}

struct transfer__ {
  std::string body;
  std::FILE* file = nullptr;
  std::size_t size_limit = 0;
  std::size_t received = 0;
  std::string retry_after;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  transfer__& t = *static_cast<transfer__*>(user);
  std::size_t bytes = size * count;
  if (bytes > t.size_limit - t.received) return 0;  // over the limit: libcurl ends the request
  t.received += bytes;
  if (t.file) return std::fwrite(data, 1, bytes, t.file);
  t.body.append(data, bytes);
  return bytes;
}

std::string trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  transfer__& t = *static_cast<transfer__*>(user);
  std::size_t bytes = size * count;
  const std::string name = "retry-after:";
  if (bytes >= 5 && std::string(data, 5) == "HTTP/")
    t.retry_after.clear();  // a response after a redirect: its own headers count
  else if (bytes > name.size() && strncasecmp(data, name.c_str(), name.size()) == 0)
    t.retry_after = trimmed(std::string(data + name.size(), bytes - name.size()));
  return bytes;
}

// The User-Agent the curl program sends, so that the services see the client they saw before.
const std::string& user_agent() {
  static const std::string agent = std::string("curl/") + curl_version_info(CURLVERSION_NOW)->version;
  return agent;
}

CURLcode perform(CURL* handle, const http_request__& request, transfer__& transfer) {
  curl_easy_reset(handle);
  // A libcurl too old to know these options must not make the request unrestricted.
  if (curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
      curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK)
    return CURLE_UNSUPPORTED_PROTOCOL;
  curl_easy_setopt(handle, CURLOPT_URL, request.address.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals: any thread may ask
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, most_redirects);
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connect_limit_ms);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.time_limit_ms));
  if (request.slow_limit_s > 0) {
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, slow_bytes_per_second);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.slow_limit_s));
  }
  curl_easy_setopt(handle, CURLOPT_USERAGENT, user_agent().c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);

  curl_slist* headers = nullptr;
  for (const std::string& header : request.headers) headers = curl_slist_append(headers, header.c_str());
  if (request.method == "POST") {
    headers = curl_slist_append(headers, "Expect:");  // the body goes at once, no waiting for a go-ahead
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
  } else {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  CURLcode result = curl_easy_perform(handle);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  return result;
}

}  // namespace

http_answer__ http_exchange(const http_request__& request) {
  http_answer__ answer;
  const std::string service = http_sendable(request) ? service_of(request.address) : std::string();
  if (service.empty()) return answer;
  transfer__ transfer;
  transfer.size_limit = request.size_limit;
  if (!request.body_file.empty()) {
    transfer.file = std::fopen(request.body_file.c_str(), "wbe");
    if (!transfer.file) return answer;
  }
  CURL* handle = pool().take(service);
  if (!handle) {
    if (transfer.file) std::fclose(transfer.file);
    return answer;
  }
  CURLcode result = perform(handle, request, transfer);
  bool written = !transfer.file || std::fclose(transfer.file) == 0;
  if (result != CURLE_OK) {
    // Its connection may be half dead: the next request gets a handle with none.
    curl_easy_cleanup(handle);
    return answer;
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  pool().give_back(service, handle);
  if (!written) return answer;
  answer.arrived = true;
  answer.status = static_cast<int>(status);
  answer.retry_after = transfer.retry_after;
  answer.body = std::move(transfer.body);
  return answer;
}
