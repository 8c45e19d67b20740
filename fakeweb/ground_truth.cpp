#include "ground_truth.h"

namespace {

void add_once(Json::Value& list, const std::string& text) {
  for (const Json::Value& v : list)
    if (v.asString() == text) return;
  list.append(text);
}

}  // namespace

void ground_truth__::accept(const std::string& track, const std::string& link) {
  if (truth[track].isString() && truth[track].asString() == link) return;
  add_once(alternates[track], link);
}

void ground_truth__::cause(const std::string& track, const std::string& what) { add_once(causes[track], what); }

void ground_truth__::write(Json::Value& part) const {
  part["truth"] = truth;
  part["alternates"] = alternates;
  part["causes"] = causes;
}
