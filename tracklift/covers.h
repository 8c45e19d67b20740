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

// 1 when a file is at path afterwards: there already (nothing is asked), or downloaded from
// address (an HTTP(S) address) into temp_cover and moved there. 0 when the download failed,
// an HTTP error answer among them: nothing is stored then.
int download_cover(const std::string& address, const std::string& path);
