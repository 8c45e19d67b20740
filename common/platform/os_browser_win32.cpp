/*
 * Builds candidate paths from environment folders; whether a browser exists there is not checked.
 */
#include "os_browser.h"

#include "os_utf16_win32.h"

std::vector<std::string> platform_browser_places() {
  // Chrome installed for every user (64-bit, then 32-bit), then for this user alone.
  std::vector<std::string> places;
  for (const wchar_t* base : {L"ProgramFiles", L"ProgramFiles(x86)", L"LOCALAPPDATA"}) {
    std::wstring folder;
    if (environment_value(base, &folder) && !folder.empty())
      places.push_back(narrow(folder) + "\\Google\\Chrome\\Application\\chrome.exe");
  }
  // Keeps the list from ever being empty, even with none of the variables set.
  if (places.empty()) places.push_back("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe");
  return places;
}

std::vector<std::string> platform_temp_folder_environment(const std::string& folder) {
  // Programs may read either name, so both give the same folder.
  return {"TMP=" + folder, "TEMP=" + folder};
}
