/*
 * Appends one line per request to two optional logs, a short text line and a full JSON record.
 * Each log has to be opened before requests arrive, since writing looks at the file pointer
 * without the lock; the lock then keeps lines from different threads whole.
 */
#include "request_log.h"

#include "fake_json.h"

request_log__::~request_log__() {
  // fclose must not be given a null pointer, which is what a log that was not opened holds.
  if (file_) std::fclose(file_);
}

bool request_log__::open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "a");
  return file_ != nullptr;
}

void request_log__::write(const std::string& service, const std::string& method,
                          const std::string& target, int status, const std::string& agent) {
  if (!file_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // The last two fields are a separator and the agent; both are empty without an agent, so the
  // line has no trailing space.
  std::fprintf(file_, "%s %s %s %d%s%s\n", service.c_str(), method.c_str(), target.c_str(), status,
               agent.empty() ? "" : " ", agent.c_str());
  // Flushed per line, so a reader sees it while the server still runs.
  std::fflush(file_);
}

std::string agent_kind(const std::string& user_agent) {
  if (user_agent.find("Mozilla/") != std::string::npos) return "browser";
  // Must stand at the start, unlike the browser mark, which may be anywhere.
  if (user_agent.compare(0, 5, "curl/") == 0) return "curl";
  return "other";
}

wire_log__::~wire_log__() {
  if (file_) std::fclose(file_);
}

bool wire_log__::open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "a");
  return file_ != nullptr;
}

void wire_log__::write(const std::string& service, const httplib::Request& req) {
  if (!file_) return;
  json_value line;
  line["service"] = service;
  line["method"] = req.method;
  line["target"] = req.target;
  line["client_port"] = req.remote_port;  // the same on the requests of one kept connection
  line["headers"] = json_value::array();
  // A header sent twice gives two entries.
  for (const auto& [name, value] : req.headers)
    if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
      line["headers"].push_back(name + ": " + value);  // those four are the library's notes, not sent
  line["body"] = req.body;
  std::string text = written_json(line, json_style::escaped);
  // Taken only now, so that building the text does not hold up other threads.
  std::lock_guard<std::mutex> lock(mutex_);
  std::fprintf(file_, "%s\n", text.c_str());
  std::fflush(file_);
}
