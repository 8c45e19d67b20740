// Names and ids of tests/spotify/catalogue.json, the catalogue the Spotify client's tests
// serve with fakeweb.
#pragma once

namespace test_catalogue {

constexpr const char* client_id = "5a1c0e9b7d3f4a2e8c6b0d1f3e5a7c9b";
constexpr const char* client_secret = "c3e5a7b9d1f2e4a6c8b0d2f4e6a8c0b1";

// 250 entries: "Fifty Songs 1".."Fifty Songs 50", "Fifty-One Songs 1".."51", again and again.
constexpr const char* long_road = "I51Go5cGvMt8XjvI4oAyqw";
// "Two Voices" by Ana Lima and Ben Okoro, a track no longer available, "Fifty Songs 1".
constexpr const char* mixed_bag = "8HkOLcC5OL62ThmeA62cq6";
// Named "Night\Day/Dusk"; one entry.
constexpr const char* night_day = "baYfJaJ34cRrRmrVan5Bsq";
constexpr const char* nothing_yet = "EsN8JYx4UNQx2VVOtyE6ei";

constexpr const char* fifty_songs = "IqsaWL38fujbG8vyWvJbiZ";      // 50 tracks
constexpr const char* fifty_one_songs = "Xd7P5XLBNnfhlcvVc3ih8d";  // 51 tracks
constexpr const char* duets = "4P1Ao5LCrIUnMPCeSKbx5C";            // 2018-08-17, "Two Voices"
constexpr const char* two_voices = "p7L8kt0WN0KWMDPeOjS5Me";
// "Two Voices" on Duets (2018) and on Duets Live (2023).
constexpr const char* two_voices_isrc = "QZDUO1800001";

}  // namespace test_catalogue
