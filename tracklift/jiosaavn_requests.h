// The requests tracklift sends to the JioSaavn side: the JSON API, the web site's pages and
// the covers. Each gets a few tries when no usable answer arrives (backoff.h), "busy" (429)
// among them, waited out as its Retry-After says within backoff_longest_asked_wait_ms; when
// the tries run out it throws no_answer__, so a service that is down or busy makes a song
// "not checked", never "not found".
#pragma once
#include <string>

// True for an http:// or https:// address: only such addresses taken from answers are
// asked for (anything else, another scheme or a word that is no address, is not).
bool web_address(const std::string& address);

// The JSON answer to a GET of a JSON API address, as text: a response that is no server
// error nor 429 and parses whole (the service's 404 "Album not found" is such an answer).
// Empty for an address that may not be asked (web_address, http_address_ok).
std::string jiosaavn_api_get(const std::string& address);

// The page at a JioSaavn web site address; empty for an error page (4xx) or an address that
// may not be asked.
std::string jiosaavn_page_get(const std::string& address);

// A cover's bytes, downloaded following redirects (to http and https addresses only, a few
// at most). Anything but a 2xx answer whose bytes are a whole JPEG or PNG (image_check.h) is
// no usable answer, asked again: an error page, the body of a redirect, a redirect loop or
// one to another scheme, a cut transfer. Empty when the server refused it for good (a 4xx
// other than 429) or the address may not be asked.
std::string cover_get(const std::string& address);
