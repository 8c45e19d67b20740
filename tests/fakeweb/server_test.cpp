// The server process: clean stops, concurrent requests, malformed input, the export lines
// and the refusal of a faulty catalogue.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "run_program.h"
#include "sample_catalogue.h"
#include "temp_folder.h"

namespace {

// Runs the server as a separate program and checks how it behaves as a process: how it ends, how
// it copes with parallel, reused and malformed requests, and what it prints or refuses at start.
// Most tests start a fakeweb_server, make sure it is running and then send it requests with curl.
// Several finish with stop(), whose result of 0 shows that the server was still alive and ended in
// order. The export lines come from running the executable directly, and the catalogue test
// expects servers that do not start.
TEST(Server, StopsCleanlyOnSigtermAndSigint) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    fakeweb_server server;
    ASSERT_TRUE(server.running()) << server.error_output();
    // An answered request shows that the server is already serving when the signal arrives.
    EXPECT_EQ(curl_call(server.base() + "/").status, 200);
    EXPECT_EQ(server.stop(signal_number), 0) << "signal " << signal_number;
  }
}

TEST(Server, AnswersRequestsConcurrently) {
  // With every answer held back, the requests overlap; each must still get its own answer.
  fakeweb_server server({"--latency", "300"});
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string token = fetch_token(server.base());
  const char* playlists[] = {sample::every_road, sample::road_trip, sample::long_haul,
                             sample::nothing_yet};
  std::vector<std::future<http_reply>> replies;
  for (int round = 0; round < 2; ++round)
    for (const char* id : playlists)
      replies.push_back(std::async(std::launch::async, [&server, &token, id] {
        return curl_get(server.base() + "/spotify-api/v1/playlists/" + id + "?fields=id", token);
      }));
  for (std::size_t i = 0; i < replies.size(); ++i) {
    http_reply r = replies[i].get();
    EXPECT_EQ(r.status, 200);
    // Replies are read in the order they were started, four per round, so reply 5 belongs to
    // playlists[1]. A reply handed to the wrong request would show another id.
    EXPECT_EQ(json_text(json_member(r.json, "id")), playlists[i % 4]);
  }
  EXPECT_EQ(server.stop(), 0);
}

TEST(Server, AKeptConnectionCarriesManyRequests) {
  // One curl, twenty requests: each says how many connections it had to open.
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-w", "%{num_connects} "};
  // Only the first request may open a connection, so the output is a 1 followed by nineteen zeros.
  std::string expected = "1 ";
  for (int i = 0; i < 20; ++i) {
    // Every address needs its own -o, or its page would be mixed into the connection counts on the
    // standard output.
    argv.insert(argv.end(), {"-o", "/dev/null", server.base() + "/"});
    if (i > 0) expected += "0 ";
  }
  program_result r = run_program(argv);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, expected);
  EXPECT_EQ(server.stop(), 0);
}

TEST(Server, MalformedRequestsGetErrorsAndTheServerLivesOn) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string token = fetch_token(server.base());
  std::string api = server.base() + "/spotify-api/v1";
  // Three thousand opening brackets that are never closed test how the field parser handles deep
  // nesting.
  std::string deep_fields(3000, '(');
  struct bad_case {
    std::string address;
    int status;
  };
  // Malformed does not always mean refused. An offset of twenty digits gets 400, but 1000000,
  // merely past the end, gets 200. The second fields path is 35 names deep. 18446744073709551616
  // is 2 to the power 64, one more than an unsigned 64-bit number can hold, and Deezer still
  // answers it with 200.
  const bad_case cases[] = {
      {api + "/playlists/" + sample::road_trip + "/items?fields=items" + deep_fields, 400},
      {api + "/playlists/" + sample::road_trip +
           "/items?fields=a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q"
           ".r.s.t.u.v.w.x.y.z.a.b.c.d.e.f.g.h.i",
       400},
      {api + "/playlists/" + sample::road_trip + "/items?offset=99999999999999999999", 400},
      {api + "/playlists/" + sample::road_trip + "/items?offset=1000000", 200},
      {api + "/playlists/" + sample::road_trip + "/items?limit=%00", 400},
      {api + "/search?q=%ZZ%&type=track", 200},
      {api + "/search?q=isrc%3A&type=track,,", 400},
      {api + "/search?q=year%3A-&type=track&limit=0", 400},
      {api + "/albums/%2F%2F%2F%2F%2F%2F%2F%2F%2F%2F%2F", 404},
      {server.base() + "/deezer-api/album/upc:%00%ff", 200},
      {server.base() + "/deezer-api/album/18446744073709551616", 200},
      {server.base() + "/deezer-api/album/302760/tracks?index=-5&limit=99999999999", 200},
  };
  for (const bad_case& c : cases) {
    http_reply r = curl_get(c.address, token);
    EXPECT_EQ(r.status, c.status) << c.address;
    // Whatever the status, the body has to be a JSON object, so a client can always parse it.
    EXPECT_TRUE(r.json.is_object()) << c.address << ": " << r.body;
  }
  EXPECT_EQ(curl_get(api + "/playlists/" + sample::road_trip + "?fields=name", token).status, 200);
  EXPECT_EQ(server.stop(), 0);
}

TEST(Server, OnlyTheRootAnswersOutsideTheServices) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  EXPECT_EQ(curl_call(server.base() + "/").status, 200);
  // These paths begin with a service's name but go on with another letter, so they must not be
  // routed to that service.
  EXPECT_EQ(curl_call(server.base() + "/jiosaavn-apix/albumsearch").status, 404);
  EXPECT_EQ(curl_call(server.base() + "/spotify-apix/v1/search").status, 404);
}

TEST(Server, PrintsTheExportLinesForItsBase) {
  // The base ends in a slash, which must not be doubled in the lines.
  program_result r = run_program({FAKEWEB_EXE, "--print-env", "http://127.0.0.1:4567/"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "export SPOTIFY_ACCOUNTS_URL='http://127.0.0.1:4567/spotify-accounts'\n"
            "export SPOTIFY_API_URL='http://127.0.0.1:4567/spotify-api'\n"
            "export DEEZER_API_URL='http://127.0.0.1:4567/deezer-api'\n"
            "export JIOSAAVN_API_URL='http://127.0.0.1:4567/jiosaavn-api'\n"
            "export JIOSAAVN_WEB_URL='http://127.0.0.1:4567/jiosaavn-web'\n"
            "export IMAGE_PROXY_URL='http://127.0.0.1:4567/image-proxy/?url='\n"
            "export CONNECTIVITY_URL='http://127.0.0.1:4567'\n");
  // A single quote would close the quoted value, and a shell reading the line would take the rest
  // as commands, so such a base ends the program with status 2.
  EXPECT_EQ(run_program({FAKEWEB_EXE, "--print-env", "http://x/'; rm -rf ~"}).status, 2);

  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  auto settings = server.settings();
  ASSERT_EQ(settings.size(), 7u);
  // The settings keep the order of the export lines, so index 1 is the second line.
  EXPECT_EQ(settings[1].first, "SPOTIFY_API_URL");
  EXPECT_EQ(settings[1].second, server.base() + "/spotify-api");
}

TEST(Server, RefusesAFaultyCatalogueNamingTheFault) {
  temp_folder folder;
  struct catalogue_case {
    const char* name;
    const char* text;
    const char* message;
  };
  // Except for the text that is not JSON, each message gives the path to the faulty value, such as
  // albums[0].id.
  const catalogue_case cases[] = {
      {"not JSON", "{\"spotify\":", "not JSON"},
      {"bad album id",
       R"({"spotify":{"albums":[{"id":"x","name":"A","release_date":"2020","artists":[],)"
       R"("tracks":[]}]},"deezer":{}})",
       "catalogue.spotify.albums[0].id: must be a 22-character base62 id"},
      {"unknown track in a playlist",
       R"({"spotify":{"playlists":[{"id":"0000000000000000000000","name":"P",)"
       R"("entries":["1111111111111111111111"]}]},"deezer":{}})",
       "catalogue.spotify.playlists[0].entries[0]: unknown track 1111111111111111111111"},
      {"Deezer UPC with letters",
       R"({"spotify":{},"deezer":{"albums":[{"id":1,"title":"T","upc":"12a","release_date":)"
       R"("2020-01-01","artist":{"id":2,"name":"N"},"tracks":[]}]}})",
       "catalogue.deezer.albums[0].upc: must be digits"},
  };
  for (const catalogue_case& c : cases) {
    std::string path = folder.file("catalogue.json");
    // The file is reused and emptied for each case. The unnamed stream closes at the end of this
    // statement, so the text is on disk before the server reads it.
    std::ofstream(path) << c.text;
    fakeweb_server server({}, path);
    EXPECT_FALSE(server.running()) << c.name;
    EXPECT_NE(server.error_output().find(c.message), std::string::npos)
        << c.name << ": " << server.error_output();
  }
}

}  // namespace
