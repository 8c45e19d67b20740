/*
 * Sends single commands to a driver on the loopback address and turns each answer into a status, a
 * value and an error text. The readiness check and the opening of a session both go through
 * webdriver_call and judge success by an empty error. A new client is made for each call, so no
 * connection state is shared between calls.
 */
#include "webdriver.h"

#include <httplib.h>

#include "json_read.h"
#include "web_request.h"

namespace {

std::string compact(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, value);
}

}  // namespace

webdriver_reply__ webdriver_call(int port, const std::string& method, const std::string& path,
                                 const Json::Value& body, int timeout_ms) {
  webdriver_reply__ reply;
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  // Split into seconds and microseconds: 2500 ms becomes 2 and 500000.
  client.set_read_timeout(timeout_ms / 1000, (timeout_ms % 1000) * 1000);
  client.set_write_timeout(5);
  httplib::Result result = method == "POST"   ? client.Post(path.c_str(), compact(body), "application/json")
                           : method == "DELETE" ? client.Delete(path.c_str())
                                                : client.Get(path.c_str());
  if (!result) {
    reply.error = "no answer from the driver (" + httplib::to_string(result.error()) + ")";
    return reply;
  }
  reply.status = result->status;
  Json::Value answer;
  if (!str2json(result->body, answer, nullptr) || !answer.isObject()) {
    reply.error = "the driver's answer is not JSON (HTTP " + std::to_string(reply.status) + ")";
    return reply;
  }
  reply.value = answer["value"];
  // The driver's own error code goes before the bare HTTP status. The value is kept either way, so
  // webdriver_new_session can still read its "message".
  if (!json_text(json_member(reply.value, "error")).empty()) {
    reply.error = json_text(json_member(reply.value, "error"));
  } else if (reply.status != 200) {
    reply.error = "HTTP " + std::to_string(reply.status);
  }
  return reply;
}

bool webdriver_ready(int port) {
  webdriver_reply__ reply = webdriver_call(port, "GET", "/status", Json::Value(), 2000);
  const Json::Value& ready = json_member(reply.value, "ready");
  // The type is checked first, so a "ready" that is missing or not a boolean counts as not ready.
  return reply.error.empty() && ready.isBool() && ready.asBool();
}

std::string webdriver_new_session(int port, const Json::Value& capabilities, int timeout_ms,
                                  std::string& error) {
  Json::Value body;
  body["capabilities"]["alwaysMatch"] = capabilities;
  webdriver_reply__ reply = webdriver_call(port, "POST", "/session", body, timeout_ms);
  if (!reply.error.empty()) {
    // Without an answer the value is null and holds no message, so the transport error is passed
    // on instead.
    std::string message = json_text(json_member(reply.value, "message"));
    error = message.empty() ? reply.error : message;
    return "";
  }
  std::string session = json_text(json_member(reply.value, "sessionId"));
  if (session.empty()) error = "the driver opened no session";
  return session;
}
