// A service gave no usable answer, not even after its retries: no response, a time-out, a
// 5xx, an empty, cut or HTML body where JSON was due, or an error that means "busy". Nothing
// can be concluded from it, least of all "not found". It is thrown where the tries run out,
// so that no caller can take it for an empty result; the run frame counts the song as not
// checked, and the playlist reader reports that the playlist could not be read.
#pragma once
#include <string>

struct no_answer__ {
  std::string service;  // "Spotify", "Deezer"
};
