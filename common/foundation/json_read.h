// Reading outside JSON answers: one parse for every text that comes from outside (a service's
// answer, a stored copy of one), and readers of its members. An answer may hold anything
// where a member is expected (a text for an object, an object for a number); these readers
// give the empty result instead of the library's exception, so a strange answer means "no
// result", never the end of the run.
#pragma once
#include <string>

#include <json/json.h>

// True when the whole text is one JSON value; the value is null when it is not, so nothing
// of a cut answer is ever used. Never throws: a text the parser refuses in any way (nesting
// deeper than it goes among them) is no JSON.
bool str2json(const std::string& text, Json::Value& value, std::string* error_text);

// The member, or the null value when value is not an object or has no such member.
const Json::Value& json_member(const Json::Value& value, const char* name);
// The element, or the null value when value is not an array or is shorter.
const Json::Value& json_element(const Json::Value& value, Json::ArrayIndex index);
// Texts as they are, numbers and booleans written as text; empty for null, objects, arrays.
std::string json_text(const Json::Value& value);
// The value when it is a whole number within int range; 0 otherwise.
int json_int(const Json::Value& value);
