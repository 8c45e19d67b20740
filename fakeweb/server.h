// The HTTP server: one listener on 127.0.0.1 for every service, each under its own prefix
// (/spotify-accounts, /spotify-api, /deezer-api, /jiosaavn-api, /jiosaavn-web, /image-proxy,
// and the image servers /scdn and /saavncdn).
#pragma once
#include <string>

#include "catalogue.h"
#include "options.h"

// True for the name of one of the services (its path prefix without "/"), such as "deezer-api".
bool service_named(const std::string& name);

// Serves until SIGTERM or SIGINT. Writes the base address as the first line of standard
// output once connections are accepted. The process exit status.
int run_server(const catalogue__& c, const options__& o);
