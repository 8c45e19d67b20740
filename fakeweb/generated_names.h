// The names of generated catalogues: song, album and artist names in English, in Hindi
// written in Latin letters and in Devanagari, the titles of dubbed songs, and the ways another
// service writes one name: a transliteration spelt otherwise ("Tum Hi Ho", "Tum Hee Ho"),
// accents dropped, "&" written "and", "Pt." written "Part", a name's dots and dashes.
#pragma once
#include <string>

#include "random_source.h"

// A title of the usual mix: English (55 %), Hindi in Latin letters (37 %), Devanagari (8 %).
std::string generated_title(random_source__& r);
// An English title now and then with an accented word ("Café", "Déjà Vu").
std::string english_title(random_source__& r);
// Two or three Hindi words in Latin letters, no two of which are spellings of one word.
std::string hindi_title(random_source__& r);
// A song title: a title, now and then "X & Y", with ", Pt. 2" or " Part II".
std::string song_title(random_source__& r);
// A performer's name as Spotify shows it, from Indian film music ("A. R. Rahman",
// "Shankar-Ehsaan-Loy", "Arijit Singh"); n counts through the list, then repeats it.
std::string indian_artist(int n);
// A singer of dubbed songs: never one of the names above or of the other generated artists.
std::string dub_singer(random_source__& r);
// The title of a dubbed song: other words, in Latin letters or in Tamil or Telugu script.
std::string dubbed_title(random_source__& r);

// Whether the title is Hindi in Latin letters (its words come from the Hindi list).
bool hindi_in_latin(const std::string& title);
// The title with one word spelt another common way ("Hi" as "Hee", "Deewana" as "Diwana",
// "Qurbaan" as "Kurbaan"); the title itself when no word has such a spelling.
std::string spelt_otherwise(random_source__& r, const std::string& title);
// The text as another service writes it: accented Latin letters without their accents, "&" as
// "and", "Pt." as "Part", "II" as "2"; the text itself when none of these is in it.
std::string written_otherwise(const std::string& text);
// A performer's name as another service writes it: "A. R. Rahman" as "A.R. Rahman",
// "Shankar-Ehsaan-Loy" as "Shankar Ehsaan Loy", accents dropped.
std::string name_written_otherwise(const std::string& name);
