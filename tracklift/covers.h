// Album covers on disk: the Spotify covers of a track and the covers of JioSaavn albums,
// downloaded once each into the work folder, JioSaavn's through the image proxy.
#pragma once
#include <string>

// spy_covers_f + the address's file name (address_file_name) + ".jpg".
std::string spotify_cover_path(const std::string& address);
// js_covers_f + the address's file name.
std::string jiosaavn_cover_path(const std::string& address);

// The address a JioSaavn cover is fetched from: the proxy base + the cover address without
// its scheme, percent-encoded when the base ends in "=" (the address is then a query value,
// where "&", "#" or "?" would change the request); the address itself when the base is
// empty. Empty for an address that is not an HTTP(S) address.
std::string proxied_cover_address(const std::string& address, const std::string& proxy_base);

// 1 when a whole image (image_check.h) is at path afterwards: there already (nothing is
// asked), or downloaded from address (an HTTP(S) address) into a new file of this run's own
// (temp_cover + a number) and renamed to path. 0 when the server refused it for good (an HTTP
// error answer): nothing is stored then. Throws no_answer__ (jiosaavn_requests.h) when no
// whole image came, and not_written__ (not_written.h) when the file could not be written.
int download_cover(const std::string& address, const std::string& path);
// The exit steps' part: the files of the downloads still being stored go.
void remove_downloads_in_flight();
