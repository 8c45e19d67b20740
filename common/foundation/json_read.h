// Reading outside JSON answers: one parse for every text that comes from outside (a service's
// answer, a stored copy of one), and readers of its members. An answer may hold anything
// where a member is expected (a text for an object, an object for a number); these readers
// give the empty result instead of the library's exception (or, for a member read from a
// constant value that lacks it, undefined behaviour), so a strange answer means "no
// result", never the end of the run. Outside values are read through them alone.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>

// A constant value asked with [] for a member it lacks throws rather than reads past its
// end (the library's default); the readers here never ask so.
#ifndef JSON_ASSERT
[[noreturn]] inline void json_misread(const char* what) { throw std::logic_error(what); }
#define JSON_ASSERT(condition) ((condition) ? static_cast<void>(0) : json_misread("JSON: " #condition))
#endif
#include <nlohmann/json.hpp>

// Objects keep their members sorted by name, so JSON written from a value is the same
// whatever order the members were set in.
using json_value = nlohmann::json;

// True when the whole text is one JSON value; the value is null when it is not, so nothing
// of a cut answer is ever used. Never throws: a text the parser refuses in any way, or a
// value nested inside 1000 others, is no JSON. Comments are allowed; bytes that are not
// UTF-8 read as U+FFFD.
bool str2json(const std::string& text, json_value& value, std::string* error_text);

// The member, or the null value when value is not an object or has no such member.
const json_value& json_member(const json_value& value, const char* name);
// The element, or the null value when value is not an array or is shorter.
const json_value& json_element(const json_value& value, std::size_t index);
// The value when it is an array, else an empty one: what a loop over a list walks, so that
// a text, a number or an object where a list belongs yields nothing.
const json_value& json_elements(const json_value& value);
// Texts as they are, numbers and booleans written as text (a fraction with 17 significant
// digits, a whole one with ".0"); empty for null, objects, arrays.
std::string json_text(const json_value& value);
// True when the value is a whole number within int range (also when written with a
// fraction or an exponent: 12.0, 1e2).
bool json_is_int(const json_value& value);
// The value when json_is_int; 0 otherwise.
int json_int(const json_value& value);
