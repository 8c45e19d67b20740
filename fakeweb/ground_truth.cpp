/*
 * Keeps the alternates and causes as lists without repeats, in order of first arrival, by scanning
 * a list before each append.
 */
#include "ground_truth.h"

namespace {

void add_once(json_value& list, const std::string& text) {
  for (const json_value& v : list)
    if (text_of(v) == text) return;
  list.push_back(text);
}

}  // namespace

void ground_truth__::accept(const std::string& track, const std::string& link) {
  // Compares with the truth as it stands now, so the track's set must come before accept.
  if (truth[track].is_string() && text_of(truth[track]) == link) return;
  add_once(alternates[track], link);
}

void ground_truth__::cause(const std::string& track, const std::string& what) { add_once(causes[track], what); }

void ground_truth__::write(json_value& part) const {
  part["truth"] = truth;
  part["alternates"] = alternates;
  part["causes"] = causes;
}
