#include "sample_results.h"

#include "songhop_install.h"

namespace {

std::string found(const std::string& track_id, long long deezer_id) {
  return track_link(track_id) + "|" + deezer_track_link(deezer_id);
}

}  // namespace

expected_results every_road_results() {
  return {{
              found("e3QfnOQSvSlYjXX1yFeAUY", 3135505),  // 1 by UPC
              found("slmFLvBjC9zmmC8GuNkdOv", 3135572),  // 2 by UPC, leading 0 dropped
              found("ezWoAH2aZVggoZzSPUVVaz", 3135601),  // 3 by UPC, two leading 0s dropped
              found("TAFFxlSH8iLKDw2AK6zdu1", 3135662),  // 4 by a 13-digit UPC
              found("QRuDs4nmz15bCF1RtT1aAe", 3136077),  // 5 through the film's soundtrack
              found("Zier9wbxIJh6tXNhgld3Jg", 3136131),  // 7 soundtrack not on Deezer: by ISRC
              found("zBQlHwgxvuR3hIU3kRK6zh", 3136129),  // 8 album not on Deezer: by ISRC
              found("zhu0S2uS28IqBf3zMQ9C9M", 3135805),  // 10 27th on its Deezer album
              found("MrNJiAPlHdSmR1BYR0AwnF", 3136031),  // 11 51st of 51
              found("N2K3MsCzpoDgUoiBhCszl7", 3136133),  // 12 album without external_ids: by ISRC
              found("3BcJgR539avm9K0nCEdmS8", 3136054),  // 13 another ISRC on its album: by title
              found("c1SwVZJnhME6Rp32Oclex4", 3135521),  // 17 album cache
              found("e3QfnOQSvSlYjXX1yFeAUY", 3135505),  // 18 song cache
          },
          {
              track_link("EnSLanZVonbB5krGelenWT"),  // 6 the soundtrack lacks it; no ISRC lookup
              track_link("chVnUKENKAbuMPlWfIVLAg"),  // 9 nowhere on Deezer
              "",                                    // 14 no longer available: no link
              "spotify:local:Leo%20Moreau:Home%20Recordings:Kitchen%20Demo:187",  // 15 a local file: its URI
              "https://open.spotify.com/episode/x5id9YGZ7qf8hjcf5nSLLq",         // 16 an episode
          }};
}

expected_results road_trip_results() {
  return {{
              found("Wbyd8Vmn9Sc4VJtktvaC7f", 3135507),
              found("9PoUsPqtvBcdvj7VEWEATb", 3135644),
              found("QRuDs4nmz15bCF1RtT1aAe", 3136077),
              found("Jg0MQEwNPfML078hg2jyUR", 3135558),
              found("R4Pl0CBGkFeTN5OLcbaZZD", 3136145),
              found("XpwcoWTTak8kb1m08yKybp", 3135682),
              found("LricluPUj7KI8NsTU5oJft", 3135614),
          },
          {
              track_link("lkAs9ykU0ksUq55el4ez0j"),
              track_link("h5IOUBZ93xUCf3Xk7cw0sW"),  // no external_ids, its ISRC not on Deezer
          }};
}
