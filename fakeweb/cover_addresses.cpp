/*
 * Rewrites cover addresses into lookup keys and into addresses on this server, building each
 * address from its key so the two stay in step.
 */
#include "cover_addresses.h"

#include "hashing.h"

namespace {

const std::string spotify_images = "https://i.scdn.co/";

}  // namespace

std::string spotify_cover_key(const std::string& catalogue_address) {
  // A shorter address is safe here: compare clamps the length and reports a mismatch.
  if (catalogue_address.compare(0, spotify_images.size(), spotify_images) != 0) return "";
  return "scdn/" + catalogue_address.substr(spotify_images.size());
}

std::string spotify_cover_address(const std::string& catalogue_address, const std::string& base) {
  std::string key = spotify_cover_key(catalogue_address);
  return key.empty() ? catalogue_address : base + "/" + key;
}

std::string show_cover_address(const std::string& show_id) {
  return spotify_images + "image/ab6765630000ba8a" + hex_digest(show_id, 24);
}

std::string jiosaavn_cover_key(const std::string& cover_file, int size) {
  // "622/Drive" at size 150 gives "saavncdn/622/Drive-150x150.jpg".
  std::string n = std::to_string(size);
  return "saavncdn/" + cover_file + "-" + n + "x" + n + ".jpg";
}

std::string jiosaavn_cover_address(const std::string& cover_file, int size,
                                   const std::string& base) {
  return base + "/" + jiosaavn_cover_key(cover_file, size);
}
