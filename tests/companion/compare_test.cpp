// /img-compare of the real server through curl, on covers drawn by fakeweb's artwork and laid
// out as tracklift keeps them, paths percent-encoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "artwork.h"
#include "companion_process.h"
#include "encoders.h"

namespace {

using v = artwork_variant;

struct cover__ {
  std::string path;  // relative to the companion's folder
  std::string jpeg;
};

// Each path is encoded on its own and the results are joined by literal bars, so a bar inside a
// name is not taken for a separator. The last path is the cover that the earlier ones are compared
// with.
std::string compare(const companion_process& companion, const std::vector<std::string>& paths) {
  std::string value;
  for (const std::string& path : paths) value += (value.empty() ? "" : "|") + url_encoder(path);
  return companion.get("/img-compare?paths=" + value).body;
}

// googletest builds a new fixture for each test, so each has its own companion process and
// folders. The member's constructor starts the server before SetUp runs.
class compare_test : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running. The folders must exist before put is
  // called, as ofstream creates none.
  void SetUp() override {
    ASSERT_TRUE(companion.listening()) << companion.error_output();
    std::filesystem::create_directories(companion.folder().file("covers/spotify"));
    std::filesystem::create_directories(companion.folder().file("covers/jiosaavn"));
  }
  // Writes the cover under the companion's folder and gives its relative path.
  std::string put(const std::string& path, const std::string& jpeg) {
    std::ofstream(companion.folder().file(path), std::ios::binary) << jpeg;
    return path;
  }
  // Variant and plain colour are part of the name, so covers of one design do not overwrite each
  // other: a plain of 0x202020 adds 2105376.
  std::string spotify(const std::string& design, v variant = v::same, std::uint32_t plain = 0) {
    return put("covers/spotify/" + design + std::to_string(static_cast<int>(variant)) + std::to_string(plain) + ".jpg",
               artwork_jpeg(design, variant, 640, 90, plain));
  }
  std::string jiosaavn(const std::string& design, v variant = v::same, std::uint32_t plain = 0) {
    return put("covers/jiosaavn/" + design + "-" + artwork_variant_name(variant) + std::to_string(plain) + "-500x500.jpg",
               artwork_jpeg(design, variant, 500, 80, plain));
  }
  companion_process companion;
};

TEST_F(compare_test, copies_of_the_picture_match_and_other_pictures_do_not) {
  struct row { const char* name; std::string jiosaavn; const char* answer; };
  std::string drive = spotify("album-drive");
  const row rows[] = {
      {"same picture", jiosaavn("album-drive"), "SUCCESS|0"},
      {"small text line", jiosaavn("album-drive", v::text_line), "SUCCESS|0"},
      {"white border", jiosaavn("album-drive", v::border), "SUCCESS|0"},
      {"large banner", jiosaavn("album-drive", v::banner), "NO_MATCH|"},
      {"greyscale copy", jiosaavn("album-drive", v::greyscale), "NO_MATCH|"},
      {"hue-shifted copy", jiosaavn("album-drive", v::hue_shifted), "NO_MATCH|"},
      {"another picture", jiosaavn("album-other"), "NO_MATCH|"},
      {"a plain cover", jiosaavn("", v::plain, 0x202020), "NO_MATCH|"},
  };
  for (const row& r : rows) {
    std::string answer = compare(companion, {drive, r.jiosaavn});
    // rfind from position 0 is a prefix test, which leaves the reason after "NO_MATCH|" open.
    EXPECT_EQ(answer.rfind(r.answer, 0), 0u) << r.name << ": " << answer;
  }
  // Plain covers have no design to tell them apart, so colour decides: the same colour matches,
  // another does not.
  EXPECT_EQ(compare(companion, {spotify("", v::plain, 0xC81E1E), jiosaavn("", v::plain, 0xC81E1E)}), "SUCCESS|0");
  EXPECT_EQ(compare(companion, {spotify("", v::plain, 0xC81E1E), jiosaavn("", v::plain, 0x1E1EC8)}).rfind("NO_MATCH|", 0), 0u);
}

TEST_F(compare_test, the_closest_of_several_covers_is_named) {
  std::string other = spotify("album-other");
  std::string texted = put("covers/spotify/texted.jpg", artwork_jpeg("album-drive", v::text_line, 640, 90));
  std::string exact = spotify("album-drive");
  std::string wanted = jiosaavn("album-drive");
  EXPECT_EQ(compare(companion, {other, wanted}).rfind("NO_MATCH|not alike: the closest is cover 0", 0), 0u);
  EXPECT_EQ(compare(companion, {other, exact, wanted}), "SUCCESS|1");
  // A small text line still counts as a match in the test above, so the answer 2 shows that the
  // search goes on past texted, cover 1, to the closer exact.
  EXPECT_EQ(compare(companion, {other, texted, exact, wanted}), "SUCCESS|2");
  // A Spotify cover that is missing does not keep the others from matching.
  EXPECT_EQ(compare(companion, {"covers/spotify/missing.jpg", exact, wanted}), "SUCCESS|1");
}

TEST_F(compare_test, names_from_outside_addresses_reach_the_right_file) {
  std::string drive = spotify("album-drive");
  std::string cover = artwork_jpeg("album-drive", v::same, 500, 80);
  // The names hold characters with a meaning in an address or a path: bar, #, &, %, + and blank,
  // two leading dots that are part of a longer name, and bytes beyond ASCII.
  for (const std::string& name : {std::string("Dil \"Bechara\" | [x] {y} #1 & 50% ~.jpg"), std::string("a+b c.jpg"),
                                  std::string("..jpg"), std::string("\xe0\xa4\xa6\xe0\xa4\xbf\xe0\xa4\xb2.jpg")}) {
    std::string path = put("covers/jiosaavn/" + name, cover);
    EXPECT_EQ(compare(companion, {drive, path}), "SUCCESS|0") << name;
  }
  // The whole value encoded at once, as url_encoder gives it for the joined paths.
  std::string whole = url_encoder(drive + "|" + jiosaavn("album-drive"));
  EXPECT_EQ(companion.get("/img-compare?paths=" + whole).body, "SUCCESS|0");
  // Paths that lead out of the folder are refused before any file is read.
  std::ofstream(companion.folder().file("../outside.jpg"), std::ios::binary) << cover;
  // outside.jpg exists at this point, so the refusal comes from the path and not from a missing
  // file.
  EXPECT_EQ(compare(companion, {drive, "../outside.jpg"}), "NO_MATCH|path 2 leads out of the working folder (\"..\")");
  // This absolute path also names a real file, written by the loop above.
  EXPECT_EQ(compare(companion, {drive, companion.folder().file("covers/jiosaavn/..jpg")}),
            "NO_MATCH|path 2 is not relative to the working folder");
  // The file lies beside the companion's folder, not in it, so the test removes it itself.
  std::filesystem::remove(companion.folder().file("../outside.jpg"));
}

TEST_F(compare_test, a_cover_that_breaks_the_decoder_costs_its_comparison_only) {
  std::string drive = spotify("album-drive");
  std::ifstream crafted(COMPANION_FIXTURES "/huffman_overflow.jpg", std::ios::binary);
  std::string overflow = put("covers/jiosaavn/overflow.jpg", std::string(std::istreambuf_iterator<char>(crafted), {}));
  // The last cover is named by its path number, counted from 1, and an earlier one by its index
  // from 0, so the same file gives two wordings.
  EXPECT_EQ(compare(companion, {drive, overflow}), "NO_MATCH|the last cover (path 2): the JPEG holds a broken Huffman table");
  EXPECT_EQ(compare(companion, {overflow, drive}), "NO_MATCH|cover 0: the JPEG holds a broken Huffman table");
  // -2 means still running: the broken file did not end the server, and the comparison after it
  // shows that it still answers.
  EXPECT_EQ(companion.wait_end(0), -2) << companion.error_output();
  EXPECT_EQ(compare(companion, {drive, jiosaavn("album-drive")}), "SUCCESS|0");
}

}  // namespace
