// Names and ids of fakeweb's sample catalogue (fakeweb/catalogue/sample.json), whose
// README lists what each playlist entry shows.
#pragma once

namespace sample {

// The one client the catalogue knows.
constexpr const char* client_id = "0f4e5a7c9b2d4e1fa3c6b8d0e2f41357";
constexpr const char* client_secret = "7d1c3b5a9e8f4d2c6b0a1e3f5d7c9b2a";

constexpr const char* every_road = "Cf5KZnUqOmYrKfdWH8XPzm";       // 18 entries, one per road
constexpr const char* road_trip = "Ct0vCvU3cYyOGPM6rTLZ5s";        // 9 entries: 7 found, 2 not
constexpr const char* long_haul = "gNzPxEt2VgtUCAbx5V11od";        // 250 entries
constexpr const char* editorial_picks = "z1B8lvrcQcoq7ywln0arJM";  // owned by "spotify"
constexpr const char* nothing_yet = "ttXuBs6yXxiq2u0clUchqh";      // no entries
constexpr const char* night_day = "IPQYEbtCvZ84uZvErDXUSG";        // name "Night\Day"

// Midnight Harbour, 10 tracks, UPC 195916707034 (the same on Deezer, album 302460).
constexpr const char* midnight_harbour = "PWTzswCJAMvOMgWzXr7JQe";
// Its first recording, also on a 2023 best-of: two search answers, one in 2018-2019.
constexpr const char* midnight_harbour_first_isrc = "GBLNT1900001";
// Fifty-One Postcards, 51 tracks; the last is "Paper Island".
constexpr const char* fifty_one_postcards = "DtdSIuz7KCXnC82Y2UEk89";
// Loose Tapes: an album without external_ids.
constexpr const char* loose_tapes = "bXjKzecpjqkgqgrtmj5tcm";
// Paper Satellites: Spotify shows UPC 0724384960650, Deezer stores 724384960650.
constexpr const char* paper_satellites_spotify_upc = "0724384960650";
constexpr const char* paper_satellites_deezer_upc = "724384960650";
// Thirty Rooms on Deezer: album 303634, 30 tracks; the 27th carries SEMLQ2000027.
constexpr const char* thirty_rooms_deezer_upc = "602445566778";
constexpr long long thirty_rooms_deezer_id = 303634;
constexpr const char* thirty_rooms_27th_isrc = "SEMLQ2000027";

// The JioSaavn converter's playlists (fakeweb/README.md lists their roads).
constexpr const char* every_saavn_road = "T6BDA11lwBnAhUvmuH3ppG";  // 24 entries, one per road
constexpr const char* saavn_trip = "KWZ2CgBJ5gXmb43fjPoawm";        // 7 entries: 6 found, 1 not
constexpr const char* odd_names = "YMTt597KI7FEXcVaGXDrjt";  // quotes, $(), `..`, a long title

// JioSaavn albums of the sample.
constexpr const char* js_midnight_harbour = "30100001";     // both id markers on its page
constexpr const char* js_long_night_sessions = "30100012";  // "NaN:NaN" and "1:02:05"
constexpr const char* js_harbour_rain =
    "30100014";                                    // found by the site search only; "params" marker
constexpr const char* js_paper_moon = "30100019";  // site search only; "album_id" marker
constexpr const char* js_copper_sky_no_id = "30100020";  // its page carries no album id
constexpr const char* js_rock_and_roll = "30100022";     // "Rock &amp; Roll Dreams"
constexpr const char* js_odd_names = "30100025";  // title and cover name full of odd characters

}  // namespace sample
