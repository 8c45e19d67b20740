/*
 * Makes a cover's JPEG on a miss and hands out copies from one map, keyed by everything that
 * changes the bytes.
 */
#include "cover_store.h"

std::string cover_store__::jpeg(const cover_image__& image, int quality) {
  const cover__& c = image.cover;
  std::string key = c.design + '\n' + artwork_variant_name(c.variant) + '\n' +
                    std::to_string(c.colour) + '\n' + std::to_string(image.size) + '\n' +
                    std::to_string(quality);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto hit = made_.find(key);
    if (hit != made_.end()) return hit->second;
  }
  // Made outside the lock: two threads may make the same cover once each, never wait.
  std::string bytes = artwork_jpeg(c.design, c.variant, image.size, quality, c.colour);
  std::lock_guard<std::mutex> lock(mutex_);
  // A cover that would pass the limit empties the whole store first.
  if (bytes_ + bytes.size() > max_bytes) {
    made_.clear();
    bytes_ = 0;
  }
  // A thread that lost the race finds the key taken and adds nothing to bytes_.
  if (made_.emplace(key, bytes).second) bytes_ += bytes.size();
  return bytes;
}
