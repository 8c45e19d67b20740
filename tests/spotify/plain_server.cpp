// The test program of the reader, album, token and credential tests: fakeweb with no knobs.
#include "spotify_environment.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new spotify_environment({}));

}  // namespace
