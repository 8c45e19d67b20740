#include "covers.h"

#include <atomic>
#include <mutex>
#include <set>

#include "encoders.h"
#include "files.h"
#include "image_check.h"
#include "jiosaavn_requests.h"
#include "not_written.h"
#include "os_files.h"
#include "os_process.h"
#include "tracklift_folders.h"

namespace {

// The part after "http://" or "https://"; empty for any other address.
std::string without_scheme(const std::string& address) {
  for (const std::string scheme : {"https://", "http://"})
    if (address.compare(0, scheme.size(), scheme) == 0) return address.substr(scheme.size());
  return std::string();
}

[[noreturn]] void cannot_write(const std::string& path) { throw not_written__{ext_dn(abs_path(path))}; }

// The downloads being stored, as absolute paths, for the exit steps, which run in whatever
// folder is current.
std::mutex in_flight_mutex;
std::set<std::string> in_flight;

void remove_temp_file(const std::string& name) {
  del_file(name);
  std::lock_guard<std::mutex> hold(in_flight_mutex);
  in_flight.erase(abs_path(name));
}

// Writes the bytes to a new file of this run's own (made exclusively: no other run, nor an
// earlier download of this one, can have it), kept in in_flight until it is gone, and
// renames it to path: a run at the same time sees the old file or this one, whole.
void store(const std::string& bytes, const std::string& path) {
  static std::atomic<unsigned> downloads{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = temp_cover + std::to_string(platform_process_id()) + "-" + std::to_string(downloads++);
    bool taken = false;
    platform_file file = platform_create_new_file(temp, false, &taken);
    if (file == no_file && taken) continue;
    if (file == no_file) cannot_write(temp);
    {
      std::lock_guard<std::mutex> hold(in_flight_mutex);
      in_flight.insert(abs_path(temp));
    }
    bool written = platform_write_file(file, bytes);
    written = platform_close_file(file) && written;
    if (!written) {
      remove_temp_file(temp);
      cannot_write(temp);
    }
    bool placed = platform_rename(temp, path);
    remove_temp_file(temp);
    if (!placed) cannot_write(path);
    return;
  }
  cannot_write(temp_cover);
}

bool whole_image_at(const std::string& path) {
  std::string bytes;
  return platform_read_locked(path, bytes) && whole_image(bytes);
}

}  // namespace

std::string spotify_cover_path(const std::string& address) { return spy_covers_f + address_file_name(address, ".jpg"); }

std::string jiosaavn_cover_path(const std::string& address) { return js_covers_f + address_file_name(address, ""); }

std::string proxied_cover_address(const std::string& address, const std::string& proxy_base) {
  std::string rest = without_scheme(address);
  if (rest.empty()) return std::string();
  if (proxy_base.empty()) return address;
  return proxy_base + (proxy_base.back() == '=' ? url_encoder(rest) : rest);
}

void remove_downloads_in_flight() {
  std::lock_guard<std::mutex> hold(in_flight_mutex);
  for (const std::string& file : in_flight) del_file(file);
  in_flight.clear();
}

int download_cover(const std::string& address, const std::string& path) {
  // A file there that is no whole image (a download cut by a crash, say) is fetched again.
  if (exists(path) && whole_image_at(path)) return 1;
  std::string bytes = cover_get(address);
  if (bytes.empty()) return 0;
  store(bytes, path);
  return 1;
}
