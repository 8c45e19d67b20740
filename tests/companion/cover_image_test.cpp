#include "cover_image.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "compare_request.h"
#include "temp_folder.h"

namespace {

void append_bytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

// A small picture with some structure: a diagonal gradient.
std::vector<unsigned char> gradient(int side) {
  std::vector<unsigned char> rgb(side * side * 3);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      unsigned char* p = &rgb[(y * side + x) * 3];
      p[0] = static_cast<unsigned char>(255 * x / side);
      p[1] = static_cast<unsigned char>(255 * y / side);
      p[2] = 128;
    }
  return rgb;
}

std::string jpeg_bytes(int side) {
  std::string out;
  stbi_write_jpg_to_func(append_bytes, &out, side, side, 3, gradient(side).data(), 90);
  return out;
}

std::string png_bytes(int side) {
  std::string out;
  stbi_write_png_to_func(append_bytes, &out, side, side, 3, gradient(side).data(), side * 3);
  return out;
}

void put_be16(std::string& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<char>(value >> 8);
  bytes[at + 1] = static_cast<char>(value & 0xFF);
}

// The same file, its header claiming 10000 x 10000 pixels.
std::string jpeg_claiming_10000() {
  std::string bytes = jpeg_bytes(64);
  std::size_t sof = bytes.find("\xFF\xC0");
  put_be16(bytes, sof + 5, 10000);
  put_be16(bytes, sof + 7, 10000);
  return bytes;
}

std::string png_claiming_10000() {
  std::string bytes = png_bytes(64);
  // IHDR: width and height as 32-bit numbers from byte 16.
  for (std::size_t at : {16u, 20u}) {
    bytes[at] = 0;
    bytes[at + 1] = 0;
    put_be16(bytes, at + 2, 10000);
  }
  return bytes;
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::size_t segment_length(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) * 256u + static_cast<unsigned char>(bytes[at + 1]);
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(cover_image, jpeg_and_png_decode_to_rgb) {
  cover_image__ image;
  std::string reason;
  ASSERT_TRUE(decode_cover(jpeg_bytes(64), image, reason)) << reason;
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 64);
  EXPECT_EQ(image.rgb.size(), 64u * 64 * 3);
  ASSERT_TRUE(decode_cover(png_bytes(40), image, reason)) << reason;
  EXPECT_EQ(image.width, 40);
  // A JPEG followed by padding, as some servers send it.
  EXPECT_TRUE(decode_cover(jpeg_bytes(32) + std::string("\0\0\r\n", 4), image, reason)) << reason;
}

TEST(cover_image, progressive_jpeg_decodes_like_its_baseline_original) {
  // The gradient below at 64 x 64, made progressive by jpegtran (libjpeg-turbo).
  current_temp_folder folder;
  std::filesystem::copy_file(COMPANION_FIXTURES "/gradient_progressive.jpg", "progressive.jpg");
  put("baseline.jpg", jpeg_bytes(64));
  cover_image__ image;
  std::string reason;
  ASSERT_TRUE(read_cover("progressive.jpg", image, reason)) << reason;
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(compare_covers_answer("baseline.jpg|progressive.jpg"), "SUCCESS|0");
}

TEST(cover_image, the_largest_covers_compare_within_the_limits_of_the_decoding) {
  current_temp_folder folder;
  put("largest.jpg", jpeg_bytes(cover_side_max));
  put("small.jpg", jpeg_bytes(300));
  EXPECT_EQ(compare_covers_answer("small.jpg|largest.jpg|largest.jpg"), "SUCCESS|1");
}

TEST(cover_image, broken_and_hostile_files_are_refused_with_a_reason) {
  std::string jpeg = jpeg_bytes(64);
  std::string png = png_bytes(64);
  struct row { const char* name; std::string bytes; const char* reason; };
  const row rows[] = {
      {"empty", "", "the file is empty"},
      {"jpeg cut in half", jpeg.substr(0, jpeg.size() / 2), "cut short"},
      {"jpeg header only", jpeg.substr(0, 20), "unreadable JPEG header"},
      {"png cut in half", png.substr(0, png.size() / 2), "the PNG data is cut short"},
      {"png chunk claiming 2 GB", png.substr(0, 33) + std::string("\x7F\xFF\xFF\xF0IDAT", 8) + png.substr(41),
       "the PNG data is cut short"},
      {"html error page", "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>",
       "not a JPEG or PNG image"},
      {"json error", "{\"error\":\"Not Found\"}", "not a JPEG or PNG image"},
      {"jpeg claiming 10000x10000", jpeg_claiming_10000(), "10000x10000 pixels"},
      {"png claiming 10000x10000", png_claiming_10000(), "10000x10000 pixels"},
      {"jpeg magic and noise", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(5000, '\x55'),
       "unreadable JPEG header"},
  };
  for (const row& r : rows) {
    cover_image__ image;
    std::string reason;
    EXPECT_FALSE(decode_cover(r.bytes, image, reason)) << r.name;
    EXPECT_NE(reason.find(r.reason), std::string::npos) << r.name << ": " << reason;
    EXPECT_TRUE(image.rgb.empty()) << r.name;
  }
}

// Files that lead the decoder out of bounds, refused before it reads them:
// - huffman_overflow.jpg: the gradient at 64 x 64 (stb's writer, quality 90) with one more
//   DHT segment after the first: DC table 0 declaring 255 codes of each length from 9 to 16,
//   2040 in all, where a table holds at most 256. The decoder writes the table's code lists
//   past their ends and then reads far out of bounds (a crash).
// - undefined_huffman_table.jpg: a progressive file, found by scripts/fuzz-covers, whose
//   second scan reads AC coefficients with table 1 before any AC table 1 is defined: the
//   decoder takes whatever its memory holds for one (a crash).
TEST(cover_image, a_jpeg_whose_huffman_tables_would_mislead_the_decoder_is_refused_unread) {
  const std::string too_many = "the JPEG holds a broken Huffman table";
  const std::string undefined = "a scan of the JPEG uses a Huffman table it does not define";
  const std::string overflow = read_bytes(COMPANION_FIXTURES "/huffman_overflow.jpg");
  const std::string progressive = read_bytes(COMPANION_FIXTURES "/gradient_progressive.jpg");
  // The oversized table again, now between the scans of a progressive file.
  std::string between_scans = progressive;
  std::size_t extra = overflow.find("\xFF\xC4", overflow.find("\xFF\xC4") + 2);
  std::size_t second_scan = progressive.find("\xFF\xDA", progressive.find("\xFF\xDA") + 2);
  ASSERT_NE(second_scan, std::string::npos);
  between_scans.insert(second_scan, overflow.substr(extra, 2 + segment_length(overflow, extra + 2)));
  // A baseline file whose scan reads the first component's AC coefficients with table 3.
  std::string baseline_undefined = jpeg_bytes(64);
  baseline_undefined[baseline_undefined.find("\xFF\xDA") + 6] = '\x03';
  struct row { const char* name; std::string bytes; std::string reason; };
  const row rows[] = {
      {"too many codes", overflow, too_many},
      {"too many codes between scans", between_scans, too_many},
      {"an undefined table in a progressive scan", read_bytes(COMPANION_FIXTURES "/undefined_huffman_table.jpg"), undefined},
      {"an undefined table in a baseline scan", baseline_undefined, undefined},
  };
  for (const row& r : rows) {
    cover_image__ image;
    std::string reason;
    EXPECT_FALSE(decode_cover(r.bytes, image, reason)) << r.name;
    EXPECT_EQ(reason, r.reason) << r.name;
  }
  // Well-formed tables of both kinds still decode.
  cover_image__ image;
  std::string reason;
  EXPECT_TRUE(decode_cover(progressive, image, reason)) << reason;
  EXPECT_TRUE(decode_cover(jpeg_bytes(64), image, reason)) << reason;
}

TEST(cover_image, comparison_answers_name_the_broken_cover) {
  current_temp_folder folder;
  put("good.jpg", jpeg_bytes(64));
  put("empty.jpg", "");
  put("page.jpg", "<html><body>Not Found</body></html>");
  put("cut.jpg", jpeg_bytes(64).substr(0, 300));
  put("huge.jpg", jpeg_claiming_10000());
  std::filesystem::create_directory("folder.jpg");
  struct row { const char* paths; const char* answer; };
  const row rows[] = {
      {"good.jpg|empty.jpg", "NO_MATCH|the last cover (path 2): the file is empty"},
      {"good.jpg|page.jpg", "NO_MATCH|the last cover (path 2): not a JPEG or PNG image"},
      {"good.jpg|missing.jpg", "NO_MATCH|the last cover (path 2): no readable file"},
      {"good.jpg|folder.jpg", "NO_MATCH|the last cover (path 2): no readable file"},
      {"cut.jpg|good.jpg", "NO_MATCH|cover 0: the JPEG data is cut short"},
      {"huge.jpg|empty.jpg|good.jpg", "NO_MATCH|cover 0: the image is 10000x10000 pixels, more than 3000 on a side"},
      {"good.jpg|good.jpg", "SUCCESS|0"},
      {"empty.jpg|good.jpg|good.jpg", "SUCCESS|1"},
  };
  for (const row& r : rows) EXPECT_EQ(compare_covers_answer(r.paths), r.answer) << r.paths;
}

}  // namespace
