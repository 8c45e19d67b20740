// Text as UTF-8 characters rather than bytes, for text from outside that is shown or made
// into a file name.
#pragma once
#include <cstddef>
#include <string>

// The text without control characters: C0 (bytes 0x00-0x1F), DEL (0x7F) and C1 (U+0080 to
// U+009F, the UTF-8 pairs 0xC2 0x80-0x9F). A terminal takes them as commands (escape
// sequences that move, erase, retitle or recolour), so text from a service or a user is
// shown only without them. Every other byte stays.
std::string without_control_chars(const std::string& text);
// True when without_control_chars would take something out of the text.
bool has_control_chars(const std::string& text);
// The longest start of the text that holds at most max_bytes bytes and does not end inside
// a UTF-8 character.
std::string utf8_prefix(const std::string& text, std::size_t max_bytes);
// True when the text is well-formed UTF-8 (no stray or missing continuation byte, no overlong
// form, no surrogate, nothing beyond U+10FFFF).
bool utf8_valid(const std::string& text);
// The text with each piece that is not well-formed UTF-8 (as much of a character as was
// begun right, or a stray byte) replaced by U+FFFD; well-formed text stays as it is.
std::string utf8_repaired(const std::string& text);
