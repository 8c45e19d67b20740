// Base64 (RFC 4648), percent-encoding of address values, and the few HTML references
// that music-service pages use.
#pragma once
#include <string>

std::string base64_encode(const std::string& text);
// False, with bytes untouched, when the text is not standard Base64 as base64_encode makes
// it: its padding in place, unused bits 0, nothing else in it (no line breaks).
bool base64_decode(const std::string& text, std::string* bytes);
// The URL-safe form ("-" and "_" for "+" and "/") without padding.
std::string base64url_encode(const std::string& bytes);
std::string url_encoder(const std::string& text);
// Text made safe inside HTML, also inside a quoted attribute: & < > " ' as references.
std::string encode_html_chars(const std::string& text);
// quote_mode 0 turns &quot; into a double quote; any other value into backslash + quote.
std::string decode_html_chars(std::string text, int quote_mode);
