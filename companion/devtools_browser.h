// A browser of the Chromium family, headless, driven over its DevTools pipe
// (--remote-debugging-pipe): JSON messages ended by a NUL byte, ours on the browser's
// descriptor 3, its own on descriptor 4. It opens no port, so no other program, and no
// other user of the machine, can reach it. Dialogs that a page opens are dismissed at once:
// nobody is there to answer them.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "json_read.h"
#include "os_piped_process.h"

// How the browser is started: headless, on the pipe, with a profile in folder, no
// first-run pages and no traffic of its own (updates, sync, metrics, safe browsing lists),
// no extensions; the sandbox off only for the superuser, for whom it cannot run.
std::vector<std::string> devtools_browser_arguments(const std::string& program, const std::string& folder,
                                                    bool superuser);

struct devtools_reply__ {
  bool answered = false;  // false: no answer within the time given, or the browser is gone
  json_value result;      // the answer's "result"
  std::string error;      // empty on success; else the browser's message or what went wrong
};

// One tab, with the session its commands go to.
struct devtools_page__ {
  std::string target;
  std::string session;
};

class devtools_browser {
 public:
  devtools_browser() = default;
  ~devtools_browser() { stop(0); }
  devtools_browser(const devtools_browser&) = delete;
  devtools_browser& operator=(const devtools_browser&) = delete;

  // Starts program with a fresh profile and temporary folder (TMPDIR) inside folder, which is
  // made here and removed by stop, its own messages in log_file, and waits at most
  // timeout_ms for its first answer. False with the reason otherwise; nothing is left
  // running then. The browser makes sockets in its temporary folder: for a folder with a
  // long path, that one is made under /tmp instead (and goes with stop too).
  bool start(const std::string& program, const std::string& folder, const std::string& log_file, int timeout_ms,
             std::string& error);
  // True from a start until stop, or until the browser is seen to be gone.
  bool running() const { return process_.pid > 0 && !gone_; }
  // The browser's main process; -1 when none was started.
  int pid() const { return process_.pid; }
  // Asks the browser to close, gives it grace_ms, then ends it and every process below it;
  // its folder goes with it.
  void stop(int grace_ms);

  // Sends method with params, to a page's session when one is given, and waits at most
  // timeout_ms for the answer.
  devtools_reply__ call(const std::string& method, const json_value& params, const std::string& session,
                        int timeout_ms);
  // Waits at most timeout_ms for the event method from session; one that came since the
  // page was opened counts.
  bool wait_event(const std::string& method, const std::string& session, int timeout_ms);

  // A new tab on about:blank with its page events on. False with the reason otherwise.
  bool open_page(int timeout_ms, devtools_page__& page, std::string& error);
  // Closes the tab; false when the browser did not answer in time.
  bool close_page(const devtools_page__& page, int timeout_ms);
  // Runs expression in the page, awaits the promise it gives, and answers with its value as
  // the reply's result; error holds the page's exception when it threw.
  devtools_reply__ evaluate(const devtools_page__& page, const std::string& expression, int timeout_ms);

 private:
  bool send(const json_value& message, int timeout_ms);
  // The next whole message, waited for at most timeout_ms; false when none came or the
  // browser is gone. Events are noted (and dialogs answered) on the way.
  bool next_message(int timeout_ms, json_value& message);
  void take_event(const json_value& message);

  piped_process__ process_;
  std::string folder_;
  std::string temp_folder_;
  std::string inbox_;
  bool gone_ = false;
  int last_id_ = 0;
  std::set<std::pair<std::string, std::string>> events_;  // (session, method) seen
};
