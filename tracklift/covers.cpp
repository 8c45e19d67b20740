#include "covers.h"

#include "encoders.h"
#include "files.h"
#include "jiosaavn_requests.h"
#include "os_files.h"
#include "text.h"
#include "tracklift_folders.h"

namespace {

// The part after "http://" or "https://"; empty for any other address.
std::string without_scheme(const std::string& address) {
  for (const std::string scheme : {"https://", "http://"})
    if (address.compare(0, scheme.size(), scheme) == 0) return address.substr(scheme.size());
  return std::string();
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

int download_cover(const std::string& address, const std::string& path) {
  if (exists(path)) return 1;
  bool arrived = false;
  try {
    arrived = cover_get(address, temp_cover);
  } catch (...) {
    del_file(temp_cover);
    throw;
  }
  // Only a whole cover reaches its name: an error page is no cover.
  if (!arrived || !platform_rename(temp_cover, path)) {
    del_file(temp_cover);
    return 0;
  }
  return 1;
}
