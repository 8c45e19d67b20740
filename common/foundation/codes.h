// The standard codes that tie a recording and an album together across services. They come
// from outside answers and go into request addresses, so only their real shape is accepted.
#pragma once
#include <string>

// An ISRC: 12 characters, capital letters and digits ("GBLNT1900001").
bool valid_isrc(const std::string& code);
// A UPC or EAN: digits only, at least one.
bool valid_upc(const std::string& code);
