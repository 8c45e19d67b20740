// Base64 (RFC 4648), percent-encoding of address values, and the few HTML references
// that music-service pages use.
#pragma once
#include <string>

std::string base64_encode(const std::string& text);
// Empty optional-like result: false when the text is not standard Base64.
bool base64_decode(const std::string& text, std::string* bytes);
std::string url_encoder(const std::string& text);
// Text made safe inside HTML, also inside a quoted attribute: & < > " ' as references.
std::string encode_html_chars(const std::string& text);
// quote_mode 0 turns &quot; into a double quote; any other value into backslash + quote.
std::string decode_html_chars(std::string text, int quote_mode);
