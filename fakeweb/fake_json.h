// fakeweb's JSON: its catalogue, its answers and what it logs. It keeps readers of its own
// rather than the programs', so that a fault in theirs cannot hide in both.
#pragma once
#include <stdexcept>
#include <string>

// A constant value asked with [] for a member it lacks throws rather than reads past its
// end (the library's default); the readers here never ask so.
#ifndef JSON_ASSERT
[[noreturn]] inline void json_misread(const char* what) { throw std::logic_error(what); }
#define JSON_ASSERT(condition) ((condition) ? static_cast<void>(0) : json_misread("JSON: " #condition))
#endif
#include <nlohmann/json.hpp>

// Objects keep their members sorted by name, as the answers were always written.
using json_value = nlohmann::json;

// The Web API indents its answers; the accounts service writes them compact; Deezer writes
// them compact with non-ASCII characters as \u escapes.
enum class json_style { indented, compact, escaped };

// The member, or the null value when value is not an object or has no such member.
const json_value& member_of(const json_value& value, const char* name);
// Texts as they are, numbers and booleans written as text; empty otherwise.
std::string text_of(const json_value& value);
// True when the value is a whole number within int range, written without a fraction.
bool is_int(const json_value& value);
// The value when is_int; 0 otherwise.
int int_of(const json_value& value);
// The value written in the style; bytes that are not UTF-8 (a request's target) are written
// as U+FFFD, never an exception.
std::string written_json(const json_value& value, json_style style);
