// Opening an address in the user's browser: the shell starts the program registered for the
// address's scheme. That program is our child, in our job when we are in one; a job that
// ends all it holds when we end would take the browser along. Then a copy of this program,
// started outside the job, asks the shell instead.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "os_copy_win32.h"
#include "os_files.h"
#include "os_http.h"
#include "os_process.h"
#include "os_spawn_win32.h"
#include "os_utf16_win32.h"

namespace {

constexpr DWORD copy_wait_ms = 30000;

bool in_a_job() {
  BOOL in = FALSE;
  return IsProcessInJob(GetCurrentProcess(), nullptr, &in) && in;
}

}  // namespace

bool shell_open_address(const std::string& address) {
  // The shell may hand the address to an extension of its own, which needs COM on this thread.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::wstring wide = widen(address);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No message box when nothing is registered; done before it returns, since we may end soon.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = wide.c_str();
  info.nShow = SW_SHOWNORMAL;
  bool opened = ShellExecuteExW(&info);
  if (SUCCEEDED(com)) CoUninitialize();
  return opened;
}

bool platform_open_address(const std::string& address) {
  if (!http_address_plain(address)) return false;
  if (in_a_job()) {
    spawn_request__ request;
    request.argv = {platform_exe_path(), copy_argument, open_address_work, address};
    request.flags = CREATE_BREAKAWAY_FROM_JOB | CREATE_NEW_PROCESS_GROUP | (has_console() ? 0 : CREATE_NO_WINDOW);
    spawned__ copy;
    if (spawn(request, &copy)) {
      DWORD status = 1;
      bool opened = WaitForSingleObject(copy.process, copy_wait_ms) == WAIT_OBJECT_0 &&
                    GetExitCodeProcess(copy.process, &status) && status == 0;
      CloseHandle(copy.process);
      return opened;
    }
    // The job lets nothing break away from it: the browser is opened from here, and may end
    // with the run.
  }
  return shell_open_address(address);
}
