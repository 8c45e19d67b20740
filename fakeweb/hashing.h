// Stable values derived from text, so that made-up details (cover addresses, ranks) stay
// the same from run to run without being stored in the catalogue.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// 64-bit FNV-1a.
std::uint64_t hash_of(const std::string& text);
// count characters of the alphabet derived from the text; the alphabet has 16 or 64.
std::string text_digest(const std::string& text, std::size_t count, const std::string& alphabet);
// count lower-case hex digits derived from the text.
std::string hex_digest(const std::string& text, std::size_t count);
