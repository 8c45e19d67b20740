// The requests of os_http.h through WinHTTP, the system's own HTTP client: one session for
// the process, whose connections WinHTTP keeps per server and reuses, checked against the
// system's certificate store. The requests run asynchronously, so that this code keeps every
// bound itself (the whole time, the slow answer) and can end a request at any step by
// closing its handle. Redirects are followed here, where each can be checked.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "os_http.h"
#include "os_utf16_win32.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr DWORD connect_limit_ms = 10000;
constexpr long long slow_bytes_per_second = 100;
constexpr int most_redirects = 5;
constexpr std::size_t read_size = 64 * 1024;
// The client the curl of current Windows names, so that the services see the client they
// saw before.
const wchar_t user_agent[] = L"curl/8.9.1";

// What one request has in flight, and how its last step ended. The callbacks may come on any
// thread, so it lives until WinHTTP says the request's handle is gone.
struct call__ {
  std::mutex mutex;
  std::condition_variable changed;
  DWORD completed = 0;  // the step that ended (WINHTTP_CALLBACK_STATUS_...); 0 while one runs
  DWORD length = 0;     // bytes available, or read
  bool closed = false;
  std::wstring headers;
  std::string body;
  std::vector<char> buffer = std::vector<char>(read_size);
};

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, void* information, DWORD length) {
  call__* call = reinterpret_cast<call__*>(context);
  if (!call) return;
  std::lock_guard<std::mutex> hold(call->mutex);
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      call->completed = status;
      break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      call->completed = status;
      call->length = *static_cast<DWORD*>(information);
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      call->completed = status;
      call->length = length;
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      call->closed = true;
      break;
    default:
      return;
  }
  call->changed.notify_all();
}

HINTERNET session() {
  static const HINTERNET the_session = [] {
    HINTERNET opened = WinHttpOpen(user_agent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    if (!opened) return opened;
    DWORD protocols = WINHTTP_PROTOCOL_FLAG_HTTP2;  // where the system has it
    WinHttpSetOption(opened, WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL, &protocols, sizeof protocols);
    WinHttpSetStatusCallback(opened, on_status,
                             WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES, 0);
    return opened;
  }();
  return the_session;
}

struct place__ {
  bool ok = false;
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring target;  // path and query
  std::string service() const { return (secure ? "https://" : "http://") + narrow(host) + ":" + std::to_string(port); }
};

place__ place_of(const std::string& address) {
  place__ place;
  std::wstring wide = widen(address);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts) || parts.dwHostNameLength == 0)
    return place;
  place.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  place.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  for (wchar_t& c : place.host) c = static_cast<wchar_t>(towlower(c));
  place.port = parts.nPort;
  place.target.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The fragment is the client's own, never sent.
  std::wstring extra(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  place.target += extra.substr(0, extra.find(L'#'));
  if (place.target.empty()) place.target = L"/";
  place.ok = parts.nScheme == INTERNET_SCHEME_HTTP || parts.nScheme == INTERNET_SCHEME_HTTPS;
  return place;
}

// A connection handle per service, kept for the life of the process.
HINTERNET connection(const place__& place) {
  static std::mutex mutex;
  static std::map<std::string, HINTERNET> kept;
  std::lock_guard<std::mutex> hold(mutex);
  HINTERNET& connect = kept[place.service()];
  if (!connect) connect = WinHttpConnect(session(), place.host.c_str(), place.port, 0);
  return connect;
}

// The request's time limit and its slow bound: fewer than 100 bytes a second over a span of
// slow_limit_s ends it.
struct bounds__ {
  clock_type::time_point deadline;
  int slow_limit_s = 0;
  clock_type::time_point span_start;
  long long span_bytes = 0;
  long long bytes = 0;

  bool too_slow(clock_type::time_point now) {
    if (slow_limit_s <= 0 || now - span_start < std::chrono::seconds(slow_limit_s)) return false;
    if (bytes - span_bytes < slow_bytes_per_second * slow_limit_s) return true;
    span_start = now;
    span_bytes = bytes;
    return false;
  }
  clock_type::time_point next_look() const {
    if (slow_limit_s <= 0) return deadline;
    return std::min(deadline, span_start + std::chrono::seconds(slow_limit_s));
  }
};

// Starts a step with start (which returns whether WinHTTP took it) and waits for it to end
// as expected, within the bounds.
template <typename start_t>
bool step(call__& call, DWORD expected, bounds__& bounds, start_t start) {
  {
    std::lock_guard<std::mutex> hold(call.mutex);
    call.completed = 0;
  }
  if (!start()) return false;
  std::unique_lock<std::mutex> lock(call.mutex);
  while (call.completed == 0) {
    clock_type::time_point now = clock_type::now();
    if (now >= bounds.deadline || bounds.too_slow(now)) return false;
    call.changed.wait_until(lock, bounds.next_look());
  }
  return call.completed == expected;
}

std::wstring header_text(HINTERNET request, DWORD which, const wchar_t* name = WINHTTP_HEADER_NAME_BY_INDEX) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, which, name, WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::wstring();
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, which, name, &value[0], &size, WINHTTP_NO_HEADER_INDEX)) return std::wstring();
  value.resize(size / sizeof(wchar_t));
  return value;
}

bool has_header(const std::vector<std::string>& headers, const std::string& name) {
  for (const std::string& header : headers)
    if (header.size() > name.size() && header[name.size()] == ':' &&
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, header.data(), static_cast<int>(name.size()), name.data(),
                       static_cast<int>(name.size())) == CSTR_EQUAL)
      return true;
  return false;
}

struct exchange__ {
  std::string method = "GET";
  std::string address;
  std::vector<std::string> headers;
  std::string body;
  bool stop_at_redirect = false;  // a redirect that will be followed: its body is not read
  HANDLE body_file = nullptr;
  std::size_t size_limit = 0;
};

struct reply__ {
  bool whole = false;
  int status = 0;
  std::string retry_after;
  std::string location;
  std::string body;
};

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void read_reply(HINTERNET request, call__& call, const exchange__& exchange, bounds__& bounds, reply__& reply) {
  DWORD status = 0, size = sizeof status;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return;
  reply.status = static_cast<int>(status);
  reply.retry_after = narrow(header_text(request, WINHTTP_QUERY_CUSTOM, L"Retry-After"));
  reply.location = narrow(header_text(request, WINHTTP_QUERY_LOCATION));
  if (exchange.stop_at_redirect && is_redirect(reply.status) && !reply.location.empty()) {
    reply.whole = true;
    return;
  }
  std::wstring length_text = header_text(request, WINHTTP_QUERY_CONTENT_LENGTH);
  long long promised = length_text.empty() ? -1 : _wtoi64(length_text.c_str());
  std::size_t received = 0;
  for (;;) {
    if (!step(call, WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE, bounds,
              [&] { return WinHttpQueryDataAvailable(request, nullptr); }))
      return;
    if (call.length == 0) break;
    DWORD wanted = std::min<DWORD>(call.length, static_cast<DWORD>(call.buffer.size()));
    if (!step(call, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, bounds,
              [&] { return WinHttpReadData(request, call.buffer.data(), wanted, nullptr); }))
      return;
    DWORD got = call.length;
    if (got == 0) break;
    if (got > exchange.size_limit - received) return;  // over the limit: no answer
    received += got;
    bounds.bytes += got;
    if (exchange.body_file) {
      DWORD written = 0;
      if (!WriteFile(exchange.body_file, call.buffer.data(), got, &written, nullptr) || written != got) return;
    } else {
      reply.body.append(call.buffer.data(), got);
    }
  }
  // A body shorter than its announced length was cut short.
  reply.whole = promised < 0 || static_cast<long long>(received) == promised;
}

reply__ exchange_once(const exchange__& exchange, bounds__& bounds) {
  reply__ reply;
  place__ place = place_of(exchange.address);
  HINTERNET connect = place.ok && session() ? connection(place) : nullptr;
  if (!connect) return reply;
  HINTERNET request = WinHttpOpenRequest(
      connect, widen(exchange.method).c_str(), place.target.c_str(), nullptr, WINHTTP_NO_REFERER,
      WINHTTP_DEFAULT_ACCEPT_TYPES,
      (place.secure ? WINHTTP_FLAG_SECURE : 0) | WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY);
  if (!request) return reply;
  // Redirects and cookies are not WinHTTP's to handle, nor logins to any server.
  DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
  WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
  DWORD never = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
  WinHttpSetOption(request, WINHTTP_OPTION_AUTOLOGON_POLICY, &never, sizeof never);
  int left_ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(bounds.deadline - clock_type::now()).count());
  left_ms = std::max(left_ms, 1);
  WinHttpSetTimeouts(request, static_cast<int>(connect_limit_ms), static_cast<int>(connect_limit_ms), left_ms, left_ms);

  call__* call = new call__;
  std::vector<std::string> headers = exchange.headers;
  // As curl sends them.
  if (!has_header(headers, "Accept")) headers.push_back("Accept: */*");
  if (exchange.method == "POST" && !has_header(headers, "Content-Type"))
    headers.push_back("Content-Type: application/x-www-form-urlencoded");
  for (const std::string& header : headers) call->headers += widen(header) + L"\r\n";
  call->body = exchange.body;

  bool sent = step(*call, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, bounds, [&] {
    return WinHttpSendRequest(request, call->headers.c_str(), static_cast<DWORD>(call->headers.size()),
                              call->body.empty() ? WINHTTP_NO_REQUEST_DATA : &call->body[0],
                              static_cast<DWORD>(call->body.size()), static_cast<DWORD>(call->body.size()),
                              reinterpret_cast<DWORD_PTR>(call));
  });
  if (sent && step(*call, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, bounds,
                   [&] { return WinHttpReceiveResponse(request, nullptr); }))
    read_reply(request, *call, exchange, bounds, reply);

  // Closing ends whatever step still runs; the call goes once WinHTTP is done with it. One
  // that WinHTTP still holds after a while (wine's, on a server that stays silent, until the
  // server lets go) is kept rather than freed under a callback yet to come.
  WinHttpCloseHandle(request);
  std::unique_lock<std::mutex> lock(call->mutex);
  bool closed = call->changed.wait_for(lock, std::chrono::seconds(2), [&] { return call->closed; });
  lock.unlock();
  if (closed) delete call;
  return reply;
}

// The path with its "." and ".." segments resolved, as a relative reference is read.
std::string without_dot_segments(const std::string& path) {
  std::vector<std::string> kept;
  std::size_t start = 1;  // after the leading "/"
  bool folder = false;    // ends in a separator
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    std::string segment = path.substr(start, end - start);
    folder = end < path.size() || segment == "." || segment == "..";
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (segment != ".") {
      kept.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& segment : kept) out += "/" + segment;
  if (folder && (kept.empty() || !kept.back().empty())) out += "/";
  return out.empty() ? "/" : out;
}

// Where a Location header leads from address.
std::string resolve(const std::string& address, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  std::size_t scheme_end = address.find("://");
  if (location.compare(0, 2, "//") == 0) return address.substr(0, scheme_end + 1) + location;
  std::size_t authority_end = address.find_first_of("/?#", scheme_end + 3);
  std::string origin = address.substr(0, authority_end);
  std::string path = authority_end == std::string::npos ? "/" : address.substr(authority_end);
  path = path.substr(0, path.find_first_of("?#"));
  if (!location.empty() && location[0] == '?') return origin + path + location;
  std::string query = location.substr(std::min(location.find_first_of("?#"), location.size()));
  std::string relative = location.substr(0, location.size() - query.size());
  std::string joined = !relative.empty() && relative[0] == '/' ? relative : path.substr(0, path.rfind('/') + 1) + relative;
  return origin + without_dot_segments(joined) + query;
}

}  // namespace

http_answer__ http_exchange(const http_request__& request) {
  http_answer__ answer;
  if (!http_sendable(request)) return answer;
  exchange__ exchange;
  exchange.method = request.method;
  exchange.address = request.address;
  exchange.headers = request.headers;
  exchange.body = request.body;
  exchange.stop_at_redirect = request.follow_redirects;
  exchange.size_limit = request.size_limit;
  if (!request.body_file.empty()) {
    exchange.body_file = CreateFileW(wide_path(request.body_file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (exchange.body_file == INVALID_HANDLE_VALUE) return answer;
  }
  bounds__ bounds;
  clock_type::time_point start = clock_type::now();
  bounds.deadline = start + std::chrono::milliseconds(request.time_limit_ms);
  bounds.slow_limit_s = request.slow_limit_s;
  bounds.span_start = start;

  reply__ reply;
  for (int redirects = 0;; ++redirects) {
    reply = exchange_once(exchange, bounds);
    if (!reply.whole || !request.follow_redirects || !is_redirect(reply.status) || reply.location.empty()) break;
    std::string next = resolve(exchange.address, reply.location);
    if (redirects == most_redirects || !http_address_ok(next) || !place_of(next).ok) {
      reply.whole = false;
      break;
    }
    if (reply.status == 303 || ((reply.status == 301 || reply.status == 302) && exchange.method == "POST")) {
      exchange.method = "GET";
      exchange.body.clear();
    }
    // The credentials were for the server asked first, not for wherever it sends us.
    if (place_of(next).service() != place_of(exchange.address).service()) {
      std::vector<std::string> kept;
      for (const std::string& header : exchange.headers)
        if (!has_header({header}, "Authorization")) kept.push_back(header);
      exchange.headers = kept;
    }
    exchange.address = next;
  }
  bool written = !exchange.body_file || CloseHandle(exchange.body_file);
  if (!reply.whole || !written) return answer;
  answer.arrived = true;
  answer.status = reply.status;
  answer.retry_after = reply.retry_after;
  answer.body = std::move(reply.body);
  return answer;
}
