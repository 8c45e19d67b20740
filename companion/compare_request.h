// The cover comparison request: "paths" names one or more covers and, last, the cover to
// compare with them. The answer is "SUCCESS|k" when the last cover matches cover k (the
// closest of those that match, counted from 0), and "NO_MATCH|reason" otherwise.
#pragma once
#include <string>
#include <vector>

#include "os_process.h"

// The value of "paths" as it stands in the request target, still percent-encoded. Each path
// may be encoded on its own between literal "|" (then a "|" inside a name stays in the name),
// or the whole value at once.
bool split_compare_paths(const std::string& raw_value, std::vector<std::string>& paths,
                         std::string& reason);
// A path inside the working folder: relative, without a ".." part; "\" counts as a folder
// separator as "/" does.
bool safe_relative_path(const std::string& path, std::string& reason);
// The answer to a comparison request, reading the files relative to the current folder. The
// covers are decoded in a copy of this process (platform_run_apart) doing this work, which
// main names to platform_copy_main.
std::string compare_covers_answer(const std::string& raw_value);
extern const apart_work__ cover_comparison_work;
// The raw (still encoded) value of the query parameter name in a request target such as
// "/img-compare?paths=a.jpg|b.jpg"; false when it is absent.
bool raw_query_value(const std::string& target, const std::string& name, std::string& value);
