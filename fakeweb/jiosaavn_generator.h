// The JioSaavn side of a generated catalogue: most Spotify albums again on JioSaavn, with
// the confusers a converter meets there (look-alike titles with other or recoloured
// artwork, other years, extra and missing singers, lengths a few seconds off, songs and
// albums JioSaavn lacks), and the ground truth: for every Spotify track, the JioSaavn song
// link it should become, or none.
#pragma once
#include "fake_json.h"

// Adds "jiosaavn": {"albums": [...], "truth", "alternates", "causes"} (ground_truth.h) to the catalogue,
// links the Spotify albums to their counterparts ("jiosaavn") and gives a few of them plain
// covers. Reads only what the Spotify part holds; the same catalogue and seed give the same
// JioSaavn part.
void add_jiosaavn_part(json_value& catalogue, unsigned long long seed);
