// Where covers live. The catalogue writes Spotify covers with their real address
// (https://i.scdn.co/image/...); answers carry the same path on this server (BASE/scdn/...).
// JioSaavn covers sit under BASE/saavncdn/, shaped like https://c.saavncdn.com/ paths.
#pragma once
#include <string>

// The key of a Spotify cover in catalogue__::cover_by_path: "scdn/image/ab67..." for an
// https://i.scdn.co/ address; empty for any other address.
std::string spotify_cover_key(const std::string& catalogue_address);
// The address an answer carries: the same path on this server for an i.scdn.co address,
// any other address unchanged. base is http://127.0.0.1:PORT.
std::string spotify_cover_address(const std::string& catalogue_address, const std::string& base);
// A show's cover, as its episodes carry it.
std::string show_cover_address(const std::string& show_id);

// "saavncdn/" + cover_file + "-NxN.jpg"
std::string jiosaavn_cover_key(const std::string& cover_file, int size);
// base + "/saavncdn/" + cover_file + "-NxN.jpg"
std::string jiosaavn_cover_address(const std::string& cover_file, int size,
                                   const std::string& base);
