// Paths and files on Windows: names in any script reach the disk as the same characters,
// device names never become a device, files made new are never made twice nor written
// through what was there, appends under the lock never tear, replacing is whole, and the
// folders of an installed program are under %LOCALAPPDATA%.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <set>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "os_files.h"
#include "test_paths.h"

namespace {

// "Café 日本 ☃", "Ωmega" and a name with an emoji (a surrogate pair in UTF-16).
const std::string cafe = "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xE2\x98\x83";
const std::string omega = "\xCE\xA9mega";
const std::string emoji = "mix \xF0\x9F\x8E\xB5";

std::string sid_text(PSID sid) {
  LPSTR text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return std::string();
  std::string out = text;
  LocalFree(text);
  return out;
}

std::string user_sid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  char buffer[256];
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  CloseHandle(token);
  return sid_text(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

// The SIDs that the object's access list lets in.
std::vector<std::string> access_sids(const std::string& path) {
  std::vector<std::string> sids;
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(wide_of(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                            nullptr, &descriptor) != ERROR_SUCCESS || !acl)
    return sids;
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (GetAce(acl, i, reinterpret_cast<void**>(&ace)) && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE)
      sids.push_back(sid_text(&ace->SidStart));
  }
  LocalFree(descriptor);
  return sids;
}

bool write_new(const std::string& path, const std::string& text) {
  platform_file file = platform_create_new_file(path, false, nullptr);
  bool ok = file != no_file && platform_write_file(file, text);
  return platform_close_file(file) && ok;
}

TEST(files_win32, names_in_any_script_reach_the_disk_as_written) {
  scratch_folder scratch;
  ASSERT_FALSE(scratch.path().empty());
  std::string folder = scratch.file(omega + "\\" + cafe);
  ASSERT_TRUE(platform_make_directories(folder));
  for (const std::string& name : {cafe + ".txt", emoji + ".txt"}) {
    SCOPED_TRACE(name);
    std::string path = folder + "\\" + name;
    EXPECT_FALSE(platform_exists(path));
    ASSERT_TRUE(write_new(path, "first"));
    EXPECT_TRUE(platform_exists(path));
    EXPECT_TRUE(platform_append_locked(path, "second", true));
    std::string content;
    EXPECT_TRUE(platform_read_locked(path, content));
    EXPECT_EQ(content, "first\nsecond");
    EXPECT_TRUE(platform_replace_file(path, "replaced"));
    EXPECT_EQ(read_whole_file(path), "replaced");
  }
  std::vector<std::string> names = names_in(folder);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{cafe + ".txt", emoji + ".txt"}));
  EXPECT_EQ(names_in(scratch.file(omega)), std::vector<std::string>{cafe});

  std::string moved = scratch.file(emoji + " moved.txt");
  EXPECT_TRUE(platform_rename(folder + "\\" + cafe + ".txt", moved));
  EXPECT_EQ(read_whole_file(moved), "replaced");
  EXPECT_TRUE(platform_remove(moved));
  EXPECT_FALSE(platform_exists(moved));

  // The current folder and absolute paths keep the characters too.
  std::string here = platform_current_directory();
  ASSERT_TRUE(platform_set_current_directory(folder));
  EXPECT_EQ(platform_current_directory(), folder);
  EXPECT_EQ(platform_absolute_path("..\\x/y.txt"), scratch.file(omega + "\\x\\y.txt"));
  EXPECT_TRUE(platform_set_current_directory(here));
}

// Beyond the classic 260 characters: deep folders and long names still work.
TEST(files_win32, paths_longer_than_the_classic_limit) {
  scratch_folder scratch;
  std::string folder = scratch.path();
  for (int i = 0; i < 6; ++i) folder += "\\" + std::string(60, static_cast<char>('a' + i));
  ASSERT_GT(folder.size(), 360u);
  ASSERT_TRUE(platform_make_directories(folder));
  std::string path = folder + "\\" + std::string(200, 'n') + ".txt";
  ASSERT_TRUE(write_new(path, "deep"));
  EXPECT_TRUE(platform_exists(path));
  EXPECT_TRUE(platform_append_locked(path, "er", false));
  std::string content;
  EXPECT_TRUE(platform_read_locked(path, content));
  EXPECT_EQ(content, "deeper");
  EXPECT_TRUE(platform_replace_file(path, "replaced"));
  EXPECT_TRUE(platform_folder_writable(folder));
}

TEST(files_win32, device_names_are_known_in_every_form) {
  struct row {
    const char* name;
    bool reserved;
  };
  const row rows[] = {
      {"CON", true},        {"con", true},       {"Nul.txt", true},      {"aux.tar.gz", true},
      {"PRN ", true},       {"COM1", true},      {"lpt9.log", true},     {"COM\xC2\xB9", true},
      {"CONIN$", true},     {"NUL .txt", true},  {"CONSOLE", false},     {"COM10", false},
      {"_CON", false},      {"CON_converted.txt", false},               {"nul_failed.txt", false},
      {"LPT", false},       {"", false},         {"x.CON", false},
  };
  for (const row& r : rows) EXPECT_EQ(platform_reserved_name(r.name), r.reserved) << r.name;
}

// A device's name is never a file made new, appended to or replaced: nothing of it reaches
// the device (the console, the NUL sink), and the caller hears that the name is taken. The
// same name with a "_" before it is an ordinary file.
TEST(files_win32, a_device_name_is_never_written_through) {
  scratch_folder scratch;
  for (const char* device : {"CON", "nul", "AUX.txt", "com1", "NUL .json"}) {
    SCOPED_TRACE(device);
    std::string path = scratch.file(device);
    bool taken = false;
    EXPECT_EQ(platform_create_new_file(path, false, &taken), no_file);
    EXPECT_TRUE(taken);
    EXPECT_EQ(platform_open_append(path, false), no_file);
    EXPECT_FALSE(platform_append_locked(path, "text", false));
    EXPECT_FALSE(platform_replace_file(path, "text"));
    std::string prefixed = scratch.file(std::string("_") + device);
    EXPECT_TRUE(write_new(prefixed, "kept"));
    EXPECT_EQ(read_whole_file(prefixed), "kept");
  }
}

TEST(files_win32, a_new_file_is_made_once_and_never_over_what_is_there) {
  scratch_folder scratch;
  std::string path = scratch.file("list.txt");
  ASSERT_TRUE(write_new(path, "first"));
  bool taken = false;
  EXPECT_EQ(platform_create_new_file(path, false, &taken), no_file);
  EXPECT_TRUE(taken);
  EXPECT_EQ(read_whole_file(path), "first");
  // A folder of that name, too.
  ASSERT_TRUE(platform_make_directories(scratch.file("folder")));
  EXPECT_EQ(platform_create_new_file(scratch.file("folder"), false, &taken), no_file);
  EXPECT_TRUE(taken);
  EXPECT_EQ(platform_open_append(scratch.file("folder"), false), no_file);
  // Where the folder is missing, nothing is taken: the caller must not try other names.
  EXPECT_EQ(platform_create_new_file(scratch.file("missing\\x.txt"), false, &taken), no_file);
  EXPECT_FALSE(taken);

  // Reading then appending through one handle, on a file that was there.
  platform_file file = platform_open_append(path, false);
  ASSERT_NE(file, no_file);
  std::string content;
  EXPECT_TRUE(platform_read_file(file, &content));
  EXPECT_EQ(content, "first");
  EXPECT_TRUE(platform_write_file(file, "+more"));
  EXPECT_TRUE(platform_close_file(file));
  EXPECT_EQ(read_whole_file(path), "first+more");
}

// Eight writers at once, each appending its own lines under the lock while a reader reads:
// every line arrives whole, on a line of its own, and the reader never sees half a one.
TEST(files_win32, locked_appends_never_glue_or_tear_lines) {
  scratch_folder scratch;
  const std::string path = scratch.file("songs.txt");
  const std::string tail(300, 'x');
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < 40; ++i) platform_append_locked(path, std::to_string(w) + "|" + std::to_string(i) + tail, true);
    });
  bool torn = false;
  std::thread reader([&] {
    for (int i = 0; i < 100; ++i) {
      std::string content;
      if (!platform_read_locked(path, content) || content.empty()) continue;
      torn = torn || content.back() != 'x' || content.find("\n\n") != std::string::npos;
    }
  });
  for (std::thread& t : writers) t.join();
  reader.join();
  EXPECT_FALSE(torn);
  std::string content = read_whole_file(path);
  std::multiset<std::string> lines, expected;
  for (std::size_t start = 0; start <= content.size();) {
    std::size_t end = std::min(content.find('\n', start), content.size());
    lines.insert(content.substr(start, end - start));
    start = end + 1;
  }
  for (int w = 0; w < 8; ++w)
    for (int i = 0; i < 40; ++i) expected.insert(std::to_string(w) + "|" + std::to_string(i) + tail);
  EXPECT_TRUE(lines == expected) << lines.size() << " lines";
}

// Replacing is whole, leaves nothing beside the file, and one that cannot be done (a folder
// stands at the name) keeps what was there.
TEST(files_win32, a_file_is_replaced_whole_or_not_at_all) {
  scratch_folder scratch;
  const std::string path = scratch.file("spotify_login");
  ASSERT_TRUE(platform_replace_file(path, "old"));
  EXPECT_TRUE(platform_replace_file(path, "new content"));
  EXPECT_EQ(read_whole_file(path), "new content");
  ASSERT_TRUE(platform_make_directories(scratch.file("folder")));
  EXPECT_FALSE(platform_replace_file(scratch.file("folder"), "lost"));
  std::vector<std::string> names = names_in(scratch.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "spotify_login"}));
}

// What is made for the user alone lets this user in, and nobody else but the system itself:
// no entry for other users, none inherited from the folder.
TEST(files_win32, user_only_files_and_folders_let_this_user_alone_in) {
  scratch_folder scratch;
  std::string secret = scratch.file("spotify_token");
  platform_file file = platform_create_new_file(secret, true, nullptr);
  ASSERT_NE(file, no_file);
  platform_close_file(file);
  std::string later = scratch.file("spotify_client");
  ASSERT_TRUE(write_new(later, "x"));
  ASSERT_TRUE(platform_restrict_to_user(later));
  for (const std::string& path : {secret, later, scratch.path()}) {
    SCOPED_TRACE(path);
    std::vector<std::string> sids = access_sids(path);
    ASSERT_FALSE(sids.empty());
    EXPECT_NE(std::find(sids.begin(), sids.end(), user_sid()), sids.end());
    for (const std::string& sid : sids) EXPECT_TRUE(sid == user_sid() || sid == "S-1-5-18") << sid;
  }
}

TEST(files_win32, folders_exe_and_version) {
  EXPECT_EQ(platform_exe_path(), test_folder() + "platform_tests.exe");
  EXPECT_EQ(platform_executable_version(test_child()), "156.0.8078.149");
  EXPECT_EQ(platform_executable_version(test_folder() + "no-such.exe"), "");
  scratch_folder scratch;
  ASSERT_TRUE(write_new(scratch.file("plain.exe"), "MZ not really"));
  EXPECT_EQ(platform_executable_version(scratch.file("plain.exe")), "");

  // An installed program keeps its state and caches under %LOCALAPPDATA%; a variable that
  // holds no absolute path is passed over for the folder the system knows.
  std::string local = scratch.file("Local " + cafe);
  SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
  std::string known = platform_state_directory();
  EXPECT_FALSE(known.empty());
  SetEnvironmentVariableW(L"LOCALAPPDATA", wide_of(local).c_str());
  EXPECT_EQ(platform_state_directory(), local);
  EXPECT_EQ(platform_cache_directory(), local);
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"relative\\folder");
  EXPECT_EQ(platform_state_directory(), known);
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);

  std::string a = platform_make_temp_folder("tunebridge-prefix-");
  std::string b = platform_make_temp_folder("tunebridge-prefix-");
  EXPECT_NE(a, b);
  EXPECT_NE(a.find("\\tunebridge-prefix-"), std::string::npos);
  EXPECT_TRUE(platform_folder_writable(a));
  EXPECT_FALSE(platform_folder_writable(scratch.file("missing")));
  RemoveDirectoryA(a.c_str());
  RemoveDirectoryA(b.c_str());
}

}  // namespace
