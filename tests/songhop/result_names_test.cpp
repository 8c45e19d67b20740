// Where the two result files (and the report page and the sheet) go and what they are called:
// named after the playlist in the folder the program was started from, or as the flags say,
// and never over an existing file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "closed_port.h"
#include "sample_catalogue.h"
#include "sample_results.h"
#include "songhop_install.h"

namespace {

// One run of the Road Trip playlist and the names its files must end up with. All paths are
// relative to the start folder, and a name may hold a folder, as in "lists/missed.txt".
struct naming_case {
  const char* name;
  std::vector<std::string> flags;
  std::vector<std::string> existing;  // files in the start folder before the run
  std::string converted;
  std::string failed;
  // Cases that leave this out also check that the report keeps its plain name when only a result
  // file had to be numbered.
  std::string report = "Road Trip_report";  // the page, without ".html"; the sheet beside it, ".csv"
};

// Needed by TEST_P alone: the plain TEST cases below share the suite's name but not this class,
// and gtest lists the parameterized ones under "Sample/ResultNames".
class ResultNames : public ::testing::TestWithParam<naming_case> {};

// Fills the start folder with the case's files, runs once with its flags, then compares the
// contents of both result files, so a right name holding the wrong list fails too. For the report
// and the sheet only their presence is checked.
TEST_P(ResultNames, RoadTripLandsInTheStartFolderUnderItsName) {
  const naming_case& c = GetParam();
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  // Two cases write below "lists". The folder has to be there before the run, since a result file
  // in a folder that does not exist ends the run with status 1, as the last test shows.
  std::filesystem::create_directories(songhop.started("lists"));
  // The temporary stream closes at the end of each statement, so the text is on disk before
  // songhop starts.
  for (const std::string& name : c.existing) std::ofstream(songhop.started(name)) << "kept";

  std::vector<std::string> args = {playlist_link(sample::road_trip), "--client", sample_client()};
  args.insert(args.end(), c.flags.begin(), c.flags.end());
  program_result r = songhop.run(server, args);
  EXPECT_EQ(r.status, 0) << r.output;

  expected_results expected = road_trip_results();
  EXPECT_EQ(file_lines(songhop.started(c.converted)), expected.converted);
  EXPECT_EQ(file_lines(songhop.started(c.failed)), expected.failed);
  // The exact text shows that the run neither replaced the file nor appended to it.
  for (const std::string& name : c.existing) EXPECT_EQ(file_text(songhop.started(name)), "kept") << name;
  // Page and sheet share one number: with only "Road Trip_report.html" taken, the sheet also
  // becomes "Road Trip_report_2.csv", though its plain name was free.
  EXPECT_TRUE(file_exists(songhop.started(c.report + ".html"))) << c.report;
  EXPECT_TRUE(file_exists(songhop.started(c.report + ".csv"))) << c.report;
  // No result lands next to the executable.
  EXPECT_EQ(folder_names(songhop.program_folder.path()),
            (std::vector<std::string>{"portable", "songhop", "sources_songhop", "spotify_client", "spotify_token"}));
}

// Each result file is numbered on its own, before the extension: with "Road Trip_failed.txt" and
// "Road Trip_failed_2.txt" taken, the failed list goes to "_3" while the converted one stays
// plain. When both flags give "both.txt", the converted list gets it and the failed list
// "both_2.txt", though neither existed before the run. The name function's results become part of
// the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sample, ResultNames,
    ::testing::Values(
        naming_case{"NamedAfterThePlaylist", {}, {}, "Road Trip_converted.txt", "Road Trip_failed.txt"},
        naming_case{"ExistingFileGetsSuffix2",
                    {},
                    {"Road Trip_converted.txt"},
                    "Road Trip_converted_2.txt",
                    "Road Trip_failed.txt"},
        naming_case{"Suffix2TakenTooGives3",
                    {},
                    {"Road Trip_failed.txt", "Road Trip_failed_2.txt"},
                    "Road Trip_converted.txt",
                    "Road Trip_failed_3.txt"},
        naming_case{"RelativeFlagsFromTheStartFolder",
                    {"--out-file", "found.txt", "--failed-file", "lists/missed.txt"},
                    {},
                    "found.txt",
                    "lists/missed.txt"},
        naming_case{"FlagNamingAnExistingFile", {"--out-file", "found.txt"}, {"found.txt"}, "found_2.txt",
                    "Road Trip_failed.txt"},
        naming_case{"BothFlagsNamingOneFile",
                    {"--out-file", "both.txt", "--failed-file", "both.txt"},
                    {},
                    "both.txt",
                    "both_2.txt"},
        naming_case{"ReportNumberedAsTheResultFiles",
                    {},
                    {"Road Trip_converted.txt", "Road Trip_report.html"},
                    "Road Trip_converted_2.txt",
                    "Road Trip_failed.txt",
                    "Road Trip_report_2"},
        naming_case{"ReportFlagAfterAnEqualsSign",
                    {"--report-file=lists/mine.html", "--out-file=found.txt"},
                    {},
                    "found.txt",
                    "Road Trip_failed.txt",
                    "lists/mine"}),
    [](const ::testing::TestParamInfo<naming_case>& info) { return std::string(info.param.name); });

TEST(ResultNames, AllFoundLeavesNoFailedFile) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = songhop.run(server, {playlist_link(sample::long_haul), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  std::string summary = "\n\tCONVERSION SUCCESSFUL...\n";
  EXPECT_EQ(closing_lines(r, summary), summary) << r.output;
  // The whole folder is compared, so an empty failed file would show up here as well.
  EXPECT_EQ(folder_names(songhop.start_folder.path()), (std::vector<std::string>{"Long Haul_converted.txt", "Long Haul_report.csv", "Long Haul_report.html"}));
  EXPECT_EQ(file_lines(songhop.started("Long Haul_converted.txt")).size(), 250u);
}

// Deezer out of reach: no song is found, and no converted file is made. The songs that
// needed Deezer are not "not found": the run says they could not be checked.
TEST(ResultNames, NoneFoundLeavesNoConvertedFile) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  // Stands in for Deezer on a port where nothing answers; Spotify is still served by fakeweb.
  closed_port deezer;
  ASSERT_NE(deezer.port(), 0);
  program_result r =
      songhop.run(server, {playlist_link(sample::road_trip), "--client", sample_client()},
                  {{"DEEZER_API_URL", "http://127.0.0.1:" + std::to_string(deezer.port()) + "/deezer-api"}});
  // A run that finds nothing still counts as completed: status 1 is not used for it.
  EXPECT_EQ(r.status, 0) << r.output;
  std::string summary =
      "\n\tConversion failed badly...\n\t9 songs could not be checked: a service did not answer, try again "
      "later...\n";
  EXPECT_EQ(closing_lines(r, summary), summary) << r.output;
  EXPECT_EQ(folder_names(songhop.start_folder.path()), (std::vector<std::string>{"Road Trip_failed.txt", "Road Trip_report.csv", "Road Trip_report.html"}));
  // All nine entries are listed, against two in a normal run, so the songs that could not be
  // checked are not lost from the files.
  EXPECT_EQ(file_lines(songhop.started("Road Trip_failed.txt")).size(), 9u);
}

TEST(ResultNames, PlaylistNameWithABackslashMakesOneFileName) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = songhop.run(server, {playlist_link(sample::night_day), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  // The backslash becomes an underscore in all three names. No failed file is expected, as every
  // song of this playlist is found.
  EXPECT_EQ(folder_names(songhop.start_folder.path()), (std::vector<std::string>{"Night_Day_converted.txt", "Night_Day_report.csv", "Night_Day_report.html"}));
}

// A result file that cannot be made is a failure, not a success: the links would be lost.
TEST(ResultNames, ResultFileThatCannotBeWrittenIsReported) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  // The folder "missing" is never made here, and songhop does not create it either.
  program_result r = songhop.run(
      server, {playlist_link(sample::road_trip), "--client", sample_client(), "--out-file", "missing/found.txt"});
  EXPECT_EQ(r.status, 1) << r.output;
  // The summary still counts the seven songs found; the error follows it and gives the full path,
  // with the relative flag resolved against the start folder.
  std::string message = "\n\t7 of 9 Songs Converted...\n\tUnable to write " +
                        songhop.started("missing/found.txt") + "...\n";
  EXPECT_EQ(closing_lines(r, message), message) << r.output;
  // The other file is written all the same.
  EXPECT_EQ(file_lines(songhop.started("Road Trip_failed.txt")), road_trip_results().failed);
}

}  // namespace
