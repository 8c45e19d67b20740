// The covers' JPEG bytes, made from their designs on first use and kept, so a cover asked
// for again (a rerun, another track of the album) costs nothing.
#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "catalogue.h"

class cover_store__ {
 public:
  // The picture at its size, compressed at quality (1-100).
  std::string jpeg(const cover_image__& image, int quality);

 private:
  // A 640 x 640 cover is about 40 KB: some thousand covers fit before the store starts again.
  static constexpr std::size_t max_bytes = 64 << 20;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> made_;
  std::size_t bytes_ = 0;
};
