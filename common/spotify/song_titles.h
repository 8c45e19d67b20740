// Whether a song title (or an artist's name) on another service names the same song as a
// Spotify track's. Services write one title in many ways: case, blanks and punctuation, accents,
// "&" or "and", "Pt." or "Part", "II" or "2", a "(From "Film")", "(feat. X)" or " - Remastered"
// added, a transliteration spelt another way ("Tum Hi Ho", "Tum Hee Ho"). A part that names
// another version ("Reprise", "Remix", "Unplugged", "Live", "Female Version", "Lofi", "Slowed +
// Reverb", "Radio Edit", ...) makes another song.
#pragma once
#include <string>

// The text's words folded into one comparable text: letters in lower case (Latin, Greek,
// Cyrillic), Latin letters without their accents ("é" is "e", "ß" is "ss"), "&" read as "and",
// "pt" as "part", "vol" as "volume", the Roman numerals ii to ix and the number words one to ten
// as digits; blanks, punctuation and symbols dropped. Letters of other scripts (Devanagari,
// Tamil, ...) stay as they are. Bytes that are no UTF-8 go.
std::string folded_text(const std::string& text);

// The text folded word by word with the spelling variants of transliterated titles made one:
// "ee" and "i", "oo" and "u", "aa" and "a", "w" and "v", "ph" and "f", "q" and "k".
std::string spelling_key(const std::string& text);

// How a title on a service stands to the track's, best first.
enum class title_match {
  equal,        // the same folded text, but for the parts that credit a guest ("(feat. X)")
  spelt_alike,  // the same but for the spelling variants of spelling_key
  decorated,    // the same song title; one adds (or both differ in) parts that keep the
                // recording: a bracketed part or a " - " or " feat. " tail such as "From ...",
                // "feat. X", "Remastered"; the versions each names are the same
  different,    // another title, another version, or a title that folds to nothing
};
title_match compare_titles(const std::string& track_title, const std::string& other_title);

// A person's or band's name folded as folded_text: "A. R. Rahman" and "A.R. Rahman" are one.
std::string folded_name(const std::string& name);
