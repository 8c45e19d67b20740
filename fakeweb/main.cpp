// fakeweb: a local stand-in for the Spotify and Deezer web services, for tests, the demo
// and the benchmarks. See README.md.
#include <sodium.h>

#include <cstdio>
#include <iostream>

#include "catalogue.h"
#include "environment.h"
#include "generator.h"
#include "options.h"
#include "server.h"

// Parses the command line, then takes the first run that applies: help, export lines for a base
// address, generating a catalogue, or loading one and serving it until the server ends. Parsing
// comes first, so a bad option is reported even beside --help. Status 2 means a usage mistake, 1 a
// failure while working, 0 success.
int main(int argc, char** argv) {
  options__ options;
  std::string error;
  if (!parse_options(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "fakeweb: %s\n%s", error.c_str(), usage_text);
    return 2;
  }
  if (options.help) {
    std::fputs(usage_text, stdout);
    return 0;
  }
  if (!options.print_env_base.empty()) {
    std::string lines = export_lines(options.print_env_base);
    if (lines.empty()) {
      std::fprintf(stderr, "fakeweb: not a base address: %s\n", options.print_env_base.c_str());
      return 2;
    }
    std::fputs(lines.c_str(), stdout);
    return 0;
  }
  // The default is -1, so --generate 0 also lands here.
  if (options.generate >= 0) {
    std::string playlist_id;
    json_value catalogue = generate_catalogue(options.generate, options.seed, playlist_id);
    std::cout << written_json(catalogue, json_style::compact) << "\n";
    std::cout.flush();
    // Goes to standard error, so that standard output holds nothing but the JSON.
    std::fprintf(stderr, "fakeweb: playlist %s with %d entries\n", playlist_id.c_str(),
                 options.generate);
    // A failed write shows in the stream's state only after the flush above.
    return std::cout ? 0 : 1;
  }
  if (options.catalogue.empty()) {
    std::fprintf(stderr, "fakeweb: --catalogue FILE is needed\n%s", usage_text);
    return 2;
  }
  // A repeated call returns 1, which is no failure; only negative values are.
  if (sodium_init() < 0) {
    std::fprintf(stderr, "fakeweb: libsodium cannot start\n");
    return 1;
  }
  catalogue__ catalogue;
  if (!load_catalogue(options.catalogue, catalogue, error)) {
    std::fprintf(stderr, "fakeweb: %s\n", error.c_str());
    return 1;
  }
  return run_server(catalogue, options);
}
