#include "web_request.h"

#include <cstdlib>
#include <memory>

#include "os_network.h"
#include "process.h"
#include "settings.h"
#include "text.h"

namespace {

// What every curl run starts with: no user .curlrc (-q, which counts only as the first
// option), no "[]{}" ranges and lists in addresses (--globoff), and no protocol but HTTPS
// and HTTP, so that an address taken from an answer cannot reach a local file or another
// kind of service.
const char curl_safety[] = "-q --globoff --proto =https,http";

}  // namespace

bool command_value_ok(const std::string& value) {
  return value.find_first_of(std::string("\"\r\n\0", 4)) == std::string::npos;
}

bool command_values_ok(const std::vector<std::string>& values) {
  for (const std::string& v : values)
    if (!command_value_ok(v)) return false;
  return true;
}

std::string curl_request(const std::string& request, const std::vector<std::string>& values,
                         int* status, const std::string& config) {
  if (!command_values_ok(values)) {
    if (status) *status = 1;
    return std::string();
  }
  const settings__& s = settings();
  std::string command = "\"" + s.curl_exe + "\" " + curl_safety + " " + s.curl_params + " " + request;
  if (config.empty()) return pipe_open(command, status, 0, 1, 1, nullptr);
  command += " --config -";
  return pipe_open(command, status, 0, 1, 1, nullptr, &config);
}

std::string curl_config_option(const std::string& option, const std::string& value) {
  std::string escaped;
  for (char c : value) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return option + " = \"" + escaped + "\"\n";
}

std::string curl_config_header(const std::string& header) { return curl_config_option("header", header); }

web_answer__ curl_answer(const std::string& request, const std::vector<std::string>& values,
                         const std::string& config) {
  web_answer__ answer;
  std::string output = curl_request(request, values, &answer.status,
                                    config + "write-out = \"\\n%{http_code} %header{retry-after}\"\n");
  std::size_t end = output.rfind('\n');
  if (end == std::string::npos) {
    answer.text = output;
    return answer;
  }
  answer.text = output.substr(0, end);
  std::string trailer = output.substr(end + 1);
  std::size_t blank = trailer.find(' ');
  if (!s2i(trailer.substr(0, blank), &answer.http_code)) answer.http_code = 0;
  if (blank != std::string::npos) answer.retry_after = trailer.substr(blank + 1);
  return answer;
}

bool usable_json_answer(const web_answer__& answer, Json::Value& json) {
  json = Json::Value();
  return answer.status == 0 && answer.http_code > 0 && answer.http_code < 500 &&
         str2json(answer.text, json, nullptr);
}

bool str2json(const std::string& text, Json::Value& value, std::string* error_text) {
  Json::CharReaderBuilder builder;
  builder["failIfExtra"] = true;  // a second value after the first is no answer either
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  bool ok = reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  if (!ok) value = Json::Value();
  if (error_text) *error_text = errors;
  return ok;
}

bool network_connection(int) {
  const std::string& address = settings().connectivity_url;
  std::string authority = url_host(address);
  std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);

  std::string host = authority;
  int port = address.compare(0, 7, "http://") == 0 ? 80 : 443;
  std::size_t colon = authority.rfind(':');
  std::size_t bracket = authority.rfind(']');
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
    host = authority.substr(0, colon);
    port = std::atoi(authority.substr(colon + 1).c_str());
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return platform_tcp_connect(host, port, 5000);
}
