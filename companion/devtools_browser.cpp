/*
 * Starts a browser without a window and drives it with DevTools messages, JSON texts each ended by
 * a NUL, over a pair of pipes. call sends a command and reads through next_message until the reply
 * with its id arrives; events met on the way are kept in events_, where wait_event finds them.
 * start has to succeed first, then open_page gives the session that evaluate needs. gone_ records
 * that the browser can no longer be talked to, and stop clears it together with the process, the
 * buffers and the folders.
 */
#include "devtools_browser.h"

#include <chrono>
#include <filesystem>

#include "files.h"
#include "json_read.h"
#include "json_write.h"
#include "os_browser.h"
#include "os_files.h"
#include "os_process.h"
#include "web_request.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A page can make the browser send a message of any size (its serialised page): one beyond
// this is taken as a browser gone astray.
constexpr std::size_t message_max = 64u << 20;
constexpr int send_ms = 5000;

// Never negative, so a passed deadline becomes a wait of 0 ms. Less than a whole millisecond also
// counts as 0.
int ms_left(clock_type::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The browser's last words, kept short, for the reason of a failed start.
std::string log_tail(const std::string& log_file) {
  std::string text = text_to_string(log_file);
  if (text.size() > 300) text = text.substr(text.size() - 300);
  // Line breaks become spaces so that the reason stays on one line.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

// The profile lies inside folder, so it goes when stop removes that folder, and the next start
// finds no cookies or cache from this one.
std::vector<std::string> devtools_browser_arguments(const std::string& program, const std::string& folder,
                                                    bool superuser) {
  std::vector<std::string> args = {program,
                                   "--headless=new",
                                   "--remote-debugging-pipe",
                                   "--user-data-dir=" + folder + path_separator + "profile",
                                   "--no-first-run",
                                   "--no-default-browser-check",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--disable-default-apps",
                                   "--disable-extensions",
                                   "--disable-client-side-phishing-detection",
                                   "--disable-domain-reliability",
                                   "--disable-breakpad",
                                   "--metrics-recording-only",
                                   "--password-store=basic",
                                   "--disable-gpu",
                                   "--mute-audio",
                                   // The hits are read from the page's links; the covers are
                                   // fetched by tracklift itself. Thumbnails the browser fetched
                                   // would hold its connections to the site, and a page closed
                                   // while they load takes those connections along.
                                   "--blink-settings=imagesEnabled=false"};
  // The browser's sandbox cannot run for the superuser, and the browser refuses to start
  // with it there; everyone else keeps it.
  if (superuser) args.push_back("--no-sandbox");
  args.push_back("about:blank");
  return args;
}

bool devtools_browser::start(const std::string& program, const std::string& folder, const std::string& log_file,
                             int timeout_ms, std::string& error) {
  // Ends an earlier browser and clears what it left. This has to come before folder_ is set,
  // because stop deletes the folder named there and then empties the name.
  stop(0);
  // From here on the folder belongs to this object: stop removes it with everything in it, also
  // after a failed start.
  folder_ = folder;
  // Its temporary files (shared memory, sockets, scoped folders) land in a folder of its own
  // that goes as a whole, also after the browser was killed: inside folder, unless the path
  // of a socket in it ("/org.chromium.Chromium.XXXXXX/SingletonSocket" more) would pass the
  // system's 107 bytes, and then under /tmp.
  temp_folder_ = folder + path_separator + "t";
  // The socket's part of the path is 45 characters long, so a folder of 60 makes 105 and still
  // fits in 107.
  if (temp_folder_.size() > 60) temp_folder_ = platform_make_short_temp_folder("tunebridge-browser-");
  if (!platform_make_directories(folder + path_separator + "profile") || temp_folder_.empty() ||
      !platform_make_directories(temp_folder_)) {
    error = "no folder for the browser could be made in " + folder;
    stop(0);
    return false;
  }
  process_ = platform_start_piped(devtools_browser_arguments(program, folder, platform_is_superuser()),
                                  platform_temp_folder_environment(temp_folder_), log_file);
  if (process_.pid < 0) {
    error = "the browser could not be started from " + program;
    stop(0);
    return false;
  }
  // A started process may still fail to come up, so start counts as done only after one full
  // exchange. The command itself changes nothing in the browser.
  devtools_reply__ version = call("Browser.getVersion", json_value::object(), "", timeout_ms);
  if (!version.answered) {
    // Both gone_ and the log have to be read before stop, which resets the one and may delete the
    // other if it lies in the folder.
    error = gone_ ? "the browser ended at its start: " + log_tail(log_file)
                  : "the browser did not answer within " + std::to_string(timeout_ms / 1000) + " s";
    stop(0);
    return false;
  }
  return true;
}

// The order matters: the process is ended first, then its pipes are closed, and the folders go
// last, since a living browser could write into them again. With a grace of 0 the browser is not
// asked to close but ended at once.
void devtools_browser::stop(int grace_ms) {
  if (process_.pid > 0) {
    if (!gone_ && grace_ms > 0) {
      json_value close;
      close["id"] = ++last_id_;
      close["method"] = "Browser.close";
      close["params"] = json_value::object();
      // Sent without call, because what is awaited is the end of the pipe and not a reply. If the
      // write fails, gone_ is set and the wait below is skipped.
      send(close, grace_ms);
      // Its end closes the pipe; the process stays uncollected until it is ended below.
      const auto deadline = clock_type::now() + std::chrono::milliseconds(grace_ms);
      json_value ignored;
      while (!gone_ && ms_left(deadline) > 0) next_message(ms_left(deadline), ignored);
    }
    platform_end_process_tree(process_.pid, 1000);
  }
  platform_close_pipes(process_);
  process_ = piped_process__();
  gone_ = false;
  // A reply or event left over from this browser would otherwise be taken for one of the next.
  inbox_.clear();
  events_.clear();
  // The temporary folder may lie inside the other or elsewhere, so both are removed by name.
  // Errors are ignored: a folder that is already gone is no failure.
  for (const std::string& made : {temp_folder_, folder_}) {
    std::error_code ignored;
    if (!made.empty()) std::filesystem::remove_all(std::filesystem::u8path(made), ignored);
  }
  temp_folder_.clear();
  folder_.clear();
}

bool devtools_browser::send(const json_value& message, int timeout_ms) {
  if (!running()) return false;
  // The NUL marks the end of the message; JSON writes a NUL inside a string as an escape, so the
  // two cannot be confused. After a failed write half a message may be in the pipe and the next
  // one would run into it, so the browser is given up.
  if (!platform_pipe_write(process_.to_program, json_written(message, json_layout::ascii) + '\0', timeout_ms))
    gone_ = true;
  return !gone_;
}

// Gives the next whole message, or false when the time is up or the browser is gone. One read may
// bring several messages or a piece of one; the rest stays in inbox_ for the next call, and a
// complete message there is returned even with a timeout of 0.
bool devtools_browser::next_message(int timeout_ms, json_value& message) {
  const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
  while (running()) {
    std::size_t end = inbox_.find('\0');
    if (end != std::string::npos) {
      std::string text = inbox_.substr(0, end);
      inbox_.erase(0, end + 1);
      // A text that is not a JSON object is dropped, and the wait goes on to the same deadline.
      if (!str2json(text, message, nullptr) || !message.is_object()) continue;
      // Events are noted here, before the caller sees the message, so callers that throw messages
      // away lose no event.
      take_event(message);
      return true;
    }
    // Checked only when no NUL was found, so it limits a message that is still incomplete.
    if (inbox_.size() > message_max) {
      gone_ = true;
      break;
    }
    int read = platform_pipe_read(process_.from_program, inbox_, ms_left(deadline));
    if (read < 0) gone_ = true;
    // Nothing came in time. The browser still counts as alive, and a partial message stays in the
    // buffer for a later call.
    if (read == 0) break;
  }
  return false;
}

void devtools_browser::take_event(const json_value& message) {
  const std::string method = json_text(json_member(message, "method"));
  // Only events carry a method; replies carry the id of their command.
  if (method.empty()) return;
  const std::string session = json_text(json_member(message, "sessionId"));
  if (method == "Page.javascriptDialogOpening") {
    // A page that leaves would be let go; any other dialog is dismissed.
    json_value answer;
    // An open dialog holds up the page's scripts, so it is answered here at once. The command is
    // sent without call, because this code already runs inside the read loop of a waiting call,
    // and a second loop would swallow that call's reply. The fresh id lets the reply be passed
    // over later.
    answer["id"] = ++last_id_;
    answer["method"] = "Page.handleJavaScriptDialog";
    answer["params"]["accept"] = json_text(json_member(json_member(message, "params"), "type")) == "beforeunload";
    answer["sessionId"] = session;
    send(answer, send_ms);
    return;
  }
  events_.insert({session, method});
}

devtools_reply__ devtools_browser::call(const std::string& method, const json_value& params,
                                        const std::string& session, int timeout_ms) {
  devtools_reply__ reply;
  const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
  json_value message;
  const int id = ++last_id_;
  message["id"] = id;
  message["method"] = method;
  message["params"] = params;
  if (!session.empty()) message["sessionId"] = session;
  // The write counts against the deadline set above, so the reply gets only the time that is left.
  if (!send(message, std::min(timeout_ms, send_ms))) {
    reply.error = "the browser is gone";
    return reply;
  }
  json_value answer;
  while (next_message(ms_left(deadline), answer)) {
    // Passes over events, replies to dialog answers and late replies to calls that had already
    // timed out.
    if (!answer.contains("id") || json_int(json_member(answer, "id")) != id) continue;
    reply.answered = true;
    reply.result = json_member(answer, "result");
    const json_value& error = json_member(answer, "error");
    if (!error.is_null()) reply.error = json_text(json_member(error, "message"));
    // Callers test whether error is empty, so a refusal without a message still needs a text.
    // answered is true here as well: it says that a reply came, not that the command worked.
    if (!error.is_null() && reply.error.empty()) reply.error = "the browser refused " + method;
    return reply;
  }
  reply.error = gone_ ? "the browser is gone" : method + " got no answer within " + std::to_string(timeout_ms) + " ms";
  return reply;
}

// An event that arrived earlier, for instance while a call was waiting, counts at once. It is not
// used up by the wait and stays until close_page or stop removes it.
bool devtools_browser::wait_event(const std::string& method, const std::string& session, int timeout_ms) {
  const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
  json_value ignored;
  while (!events_.count({session, method})) {
    if (!next_message(ms_left(deadline), ignored)) return events_.count({session, method}) > 0;
  }
  return true;
}

// Makes the tab, attaches to it and turns on its page events, in that order, since each step needs
// the id from the one before. Each command gets the full timeout, so the whole may take several
// times as long.
bool devtools_browser::open_page(int timeout_ms, devtools_page__& page, std::string& error) {
  page = devtools_page__();
  json_value blank;
  blank["url"] = "about:blank";
  devtools_reply__ made = call("Target.createTarget", blank, "", timeout_ms);
  page.target = json_text(json_member(made.result, "targetId"));
  if (page.target.empty()) {
    error = made.error.empty() ? "the browser opened no tab" : made.error;
    return false;
  }
  json_value attach;
  attach["targetId"] = page.target;
  // In flat mode the tab's messages travel over the same pipe, marked with their sessionId.
  attach["flatten"] = true;
  devtools_reply__ attached = call("Target.attachToTarget", attach, "", timeout_ms);
  page.session = json_text(json_member(attached.result, "sessionId"));
  devtools_reply__ enabled;
  // Without this the tab reports no page events, so wait_event would miss them and dialogs would
  // stay unanswered.
  if (!page.session.empty()) enabled = call("Page.enable", json_value::object(), page.session, timeout_ms);
  if (page.session.empty() || !enabled.error.empty()) {
    error = !attached.error.empty() ? attached.error : enabled.error.empty() ? "the tab took no commands" : enabled.error;
    close_page(page, timeout_ms);
    return false;
  }
  return true;
}

bool devtools_browser::close_page(const devtools_page__& page, int timeout_ms) {
  if (page.target.empty()) return true;
  // Events without a session belong to the browser as a whole, so a page that never got a session
  // must not remove them.
  for (auto seen = events_.begin(); seen != events_.end();)
    seen = seen->first == page.session && !page.session.empty() ? events_.erase(seen) : std::next(seen);
  json_value close;
  close["targetId"] = page.target;
  // True means that the browser replied, even if it refused to close the tab.
  return call("Target.closeTarget", close, "", timeout_ms).answered;
}

devtools_reply__ devtools_browser::evaluate(const devtools_page__& page, const std::string& expression,
                                            int timeout_ms) {
  json_value run;
  run["expression"] = expression;
  run["awaitPromise"] = true;
  run["returnByValue"] = true;
  devtools_reply__ reply = call("Runtime.evaluate", run, page.session, timeout_ms);
  const json_value& thrown = json_member(reply.result, "exceptionDetails");
  // A script that throws still gets a normal reply, with the exception inside the result. It
  // becomes an error here, before the result is replaced below.
  if (reply.error.empty() && !thrown.is_null()) {
    std::string text = json_text(json_member(json_member(thrown, "exception"), "description"));
    reply.error = "the script failed: " + (text.empty() ? json_text(json_member(thrown, "text")) : text);
  }
  // Unwraps the value: a reply result of {"result": {"type": "number", "value": 3}} leaves 3.
  reply.result = json_member(json_member(reply.result, "result"), "value");
  return reply;
}
