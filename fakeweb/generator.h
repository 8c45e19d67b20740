// A made-up catalogue of any size for the benchmarks: one playlist of the asked number of
// entries over albums, UPCs and ISRCs shaped and repeated the way real ones are, on Spotify,
// Deezer and JioSaavn, with the ground truth of both services. The same entries and seed
// always give the same catalogue.
#pragma once
#include <string>

#include "fake_json.h"

// The catalogue in the JSON form that load_catalogue reads; playlist_id receives the id of
// its playlist.
json_value generate_catalogue(int entries, unsigned long long seed, std::string& playlist_id);

// The client every catalogue made here (and the sample catalogue) accepts.
extern const char* const demo_client_id;
extern const char* const demo_client_secret;
