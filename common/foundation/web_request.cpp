#include "web_request.h"

#include <cstdlib>
#include <memory>

#include "os_network.h"
#include "process.h"
#include "settings.h"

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

std::string curl_request(const std::string& request, const std::vector<std::string>& values,
                         int* status, const std::string& config) {
  for (const std::string& v : values) {
    if (!command_value_ok(v)) {
      if (status) *status = 1;
      return std::string();
    }
  }
  const settings__& s = settings();
  std::string command = "\"" + s.curl_exe + "\" " + curl_safety + " " + s.curl_params + " " + request;
  if (config.empty()) return pipe_open(command, status, 0, 1, 1, nullptr);
  command += " --config -";
  return pipe_open(command, status, 0, 1, 1, nullptr, &config);
}

std::string curl_config_header(const std::string& header) {
  std::string escaped;
  for (char c : header) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "header = \"" + escaped + "\"\n";
}

bool str2json(const std::string& text, Json::Value& value, std::string* error_text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  bool ok = reader->parse(text.data(), text.data() + text.size(), &value, &errors);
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
