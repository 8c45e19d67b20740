// Which pages the companion loads in its browser: only those of the JioSaavn web site.
#pragma once
#include <string>

// True when address lies under base (JIOSAAVN_WEB_URL): base itself, or base followed by
// "/", "?" or "#" and the rest, without "." or ".." path parts (which would lead out of a
// base that has a path) and without blanks or control bytes. Otherwise false with the reason.
bool search_address_allowed(const std::string& address, const std::string& base, std::string& reason);
// The address in a "/search?url=U" request target: everything after "url=", since U may hold
// "&" itself; decoded once when the whole address arrives percent-encoded ("https%3A...").
bool search_address_of(const std::string& target, std::string& address);
