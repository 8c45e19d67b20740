// Byte-wise text helpers: search, cut, replace, case, digits, path-safe names.
// Positions are zero-based byte indices; no function knows about UTF-8.
#pragma once
#include <cstdint>
#include <string>

bool str_find(const std::string& text, const std::string& pattern, std::size_t start);
// reverse 0: first occurrence at or after start; otherwise the last one that begins at or
// before start (std::string::npos searches the whole text). -1 when there is none.
std::int64_t str_find_index(const std::string& text, const std::string& pattern, std::size_t start,
                            int reverse);
// Overlapping occurrences count: "aaa" holds "aa" twice.
std::size_t str_find_count(const std::string& text, const std::string& pattern, std::size_t start);
// The text before the first occurrence of pattern; unchanged when absent.
std::string erase_find_found_to_end(const std::string& text, const std::string& pattern);
// The text after the first character of the last occurrence of pattern; unchanged when absent.
std::string erase_rfind(const std::string& text, const std::string& pattern);
// restart 0: one left-to-right pass; otherwise searches again from the start after each
// replacement. old_text must not be empty (an empty one leaves the text unchanged).
std::string replace_string_all(std::string text, const std::string& old_text,
                               const std::string& new_text, int restart);
// Characters first..last, both included; empty when first > last or out of range.
std::string copy_str(const std::string& text, std::uint64_t first, std::uint64_t last);
std::string lower_case_converter(std::string text);
bool is_int(const std::string& text);
// Stores the value when the text is all digits and fits an int; target untouched otherwise.
bool s2i(const std::string& text, int* value);
// Makes the text safe as a path, byte for byte: control bytes and the forbidden
// characters become "_"; the system's folder separator stays, the other slash does not. A
// segment the system takes for a device (platform_reserved_name) gets a "_" in front.
std::string validate_path(std::string text);
