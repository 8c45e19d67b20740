/*
 * Compares song titles by reducing them to folded text: bare small letters and digits, run
 * together without blanks. code_points decodes the UTF-8, folded_words cuts it into words, and
 * fold_letter and word_form bring letters and words to one form. compare_titles goes from the
 * strictest test to the loosest: whole titles, titles without guest credits, their spelling keys,
 * and last the core titles together with the versions their added parts name.
 */
#include "song_titles.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The code points of the UTF-8 text; a byte that starts no whole character is skipped.
std::vector<char32_t> code_points(const std::string& text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // extra is how many continuation bytes the lead byte announces, -1 for a byte that cannot
    // lead. C3 A9 has extra 1: 0x03 shifted by six, with 0x29 added, gives 0xE9.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    char32_t point = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    // Checked before the loop below reads ahead, so a character cut off at the end of the text is
    // never read past it.
    bool whole = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; whole && k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      point = (point << 6) | (next & 0x3F);
    }
    // A two-byte form of an ASCII character is refused too: C1 81 would give 0x41. Stepping on by
    // one byte lets a good character right after a bad byte still be found.
    if (!whole || (extra == 1 && point < 0x80)) {
      ++i;
      continue;
    }
    points.push_back(point);
    i += 1 + static_cast<std::size_t>(extra);
  }
  return points;
}

void append_utf8(std::string& out, char32_t p) {
  // The reverse of code_points: 0x3B1 is written as CE B1.
  if (p < 0x80) {
    out += static_cast<char>(p);
  } else if (p < 0x800) {
    out += static_cast<char>(0xC0 | (p >> 6));
    out += static_cast<char>(0x80 | (p & 0x3F));
  } else if (p < 0x10000) {
    out += static_cast<char>(0xE0 | (p >> 12));
    out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (p & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (p >> 18));
    out += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (p & 0x3F));
  }
}

// Punctuation, symbols, spaces and marks outside ASCII that separate words.
bool separator(char32_t p) {
  // ASCII is not covered here; folded_words sorts those characters itself.
  return (p >= 0x80 && p <= 0xBF) || p == 0xD7 || p == 0xF7 || (p >= 0x2B0 && p <= 0x2FF) ||
         p == 0x964 || p == 0x965 || (p >= 0x2000 && p <= 0x2BFF) || (p >= 0x3000 && p <= 0x303F) ||
         (p >= 0xE000 && p <= 0xF8FF) || (p >= 0xFE00 && p <= 0xFE0F) || (p >= 0xFF01 && p <= 0xFF0F) ||
         (p >= 0xFF1A && p <= 0xFF20) || p >= 0x1F000;
}

// Base letters of U+0100 to U+017F (Latin Extended-A), one per code point.
const char latin_extended_a[] =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkkllllllllllnnnnnnnnnoooooooorrrrrrssssssss"
    "ttttttuuuuuuuuuuuuwwyyyzzzzzzs";
// Base letters of U+00C0 to U+00FF (Latin-1 letters); '*' marks the two-letter ones.
const char latin_1[] = "aaaaaa*ceeeeiiiidnooooo_ouuuuy**aaaaaa*ceeeeiiiidnooooo_ouuuuy*y";
// The tables are indexed by code point minus the start of the range, so one letter too many or too
// few would shift the ones after it. The extra 1 is the terminating null.
static_assert(sizeof latin_extended_a == 0x80 + 1 && sizeof latin_1 == 0x40 + 1, "one letter per code point");

// The small bare letter of a Greek letter with a tonos; 0 for any other.
char32_t greek_accented(char32_t p) {
  static const char32_t pairs[][2] = {{0x386, 0x3B1}, {0x388, 0x3B5}, {0x389, 0x3B7}, {0x38A, 0x3B9},
                                      {0x38C, 0x3BF}, {0x38E, 0x3C5}, {0x38F, 0x3C9}, {0x3AC, 0x3B1},
                                      {0x3AD, 0x3B5}, {0x3AE, 0x3B7}, {0x3AF, 0x3B9}, {0x3CC, 0x3BF},
                                      {0x3CD, 0x3C5}, {0x3CE, 0x3C9}};
  for (const auto& pair : pairs)
    if (pair[0] == p) return pair[1];
  return 0;
}

// The folded form of one letter or digit.
void fold_letter(std::string& out, char32_t p) {
  // An accent written as its own code point adds nothing, so "e" followed by U+0301 folds to "e"
  // just as U+00E9 does.
  if (p < 0x80) {
    out += static_cast<char>(p >= 'A' && p <= 'Z' ? p + 32 : p);
  } else if (p >= 0x300 && p <= 0x36F) {
    // A combining accent: the letter before it is kept bare.
  } else if (p >= 0xC0 && p <= 0xFF) {
    // The '_' entries sit at 0xD7 and 0xF7, which separator has already taken out in folded_words.
    char base = latin_1[p - 0xC0];
    if (base != '*') {
      out += base;
    } else {
      out += p == 0xC6 || p == 0xE6 ? "ae" : p == 0xDE || p == 0xFE ? "th" : "ss";
    }
  } else if (p >= 0x100 && p <= 0x17F) {
    if (p == 0x152 || p == 0x153)
      out += "oe";
    else
      out += latin_extended_a[p - 0x100];
  } else if (greek_accented(p)) {
    append_utf8(out, greek_accented(p));
  } else if (p >= 0x391 && p <= 0x3A9) {
    append_utf8(out, p + 0x20);  // Greek capitals
  } else if (p == 0x3C2) {
    // The capital sigma also folds to 0x3C3 (0x3A3 + 0x20), so a word ending in sigma agrees in
    // both cases.
    append_utf8(out, 0x3C3);  // final sigma
  } else if (p >= 0x410 && p <= 0x42F) {
    append_utf8(out, p + 0x20);  // Cyrillic capitals
  } else if (p >= 0x400 && p <= 0x40F) {
    append_utf8(out, p + 0x50);
  } else {
    append_utf8(out, p);
  }
}

// Words that are written in more than one way.
std::string word_form(const std::string& word) {
  // Only a whole word is replaced, and it must be folded already. "Pt. II" and "part two" both end
  // up as "part2". A lone "i", "v" or "x" is not in the table and stays a letter.
  static const char* const forms[][2] = {
      {"pt", "part"}, {"vol", "volume"}, {"ii", "2"},   {"iii", "3"},  {"iv", "4"},   {"vi", "6"},
      {"vii", "7"},   {"viii", "8"},     {"ix", "9"},   {"one", "1"},  {"two", "2"},  {"three", "3"},
      {"four", "4"},  {"five", "5"},     {"six", "6"},  {"seven", "7"}, {"eight", "8"}, {"nine", "9"},
      {"ten", "10"},
  };
  for (const auto& form : forms)
    if (word == form[0]) return form[1];
  return word;
}

// The folded words of the text, in order.
std::vector<std::string> folded_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  auto end_word = [&] {
    // Separators in a row leave the word empty, and nothing is added for them.
    if (!word.empty()) words.push_back(word_form(word));
    word.clear();
  };
  for (char32_t p : code_points(text)) {
    bool ascii_word = (p >= 'a' && p <= 'z') || (p >= 'A' && p <= 'Z') || (p >= '0' && p <= '9');
    // "&" is a word of its own even without blanks around it: "R&B" and "R and B" both give
    // "randb".
    if (p == '&') {
      end_word();
      words.push_back("and");
    } else if (ascii_word || (p >= 0x80 && !separator(p))) {
      fold_letter(word, p);
    } else {
      end_word();
    }
  }
  end_word();
  return words;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  // No blank goes between the words, so punctuation inside a word makes no difference: "don't" is
  // cut into "don" and "t" and joins to "dont".
  for (const std::string& w : words) text += w;
  return text;
}

// A title split into the song's own title and the parts added to it.
struct title_parts__ {
  std::string core;
  std::vector<std::string> added;
};

bool starts_with_word(const std::vector<std::string>& words, const char* const* starts, std::size_t count) {
  for (std::size_t i = 0; i < count && !words.empty(); ++i)
    if (words[0] == starts[i]) return true;
  return false;
}

std::size_t find_lower(const std::string& text, const std::string& pattern) {
  std::string lower = text;
  // Lowering ASCII letters alone keeps the length, so the position found also holds in the
  // original text. The pattern must be in small letters.
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower.find(pattern);
}

title_parts__ parts_of(const std::string& title) {
  title_parts__ parts;
  // Brackets are taken out first, then what follows a dash, then a guest credit. "Song ft. X
  // (Live)" gives the core "Song" and the parts "Live" and "ft. X ".
  for (std::size_t i = 0; i < title.size(); ++i) {
    char open = title[i];
    if (open != '(' && open != '[') {
      parts.core += open;
      continue;
    }
    char close = open == '(' ? ')' : ']';
    // depth counts brackets of the opening kind, so "(Live (2010))" is one part, "Live (2010)".
    int depth = 0;
    std::size_t end = i;
    for (; end < title.size(); ++end) {
      if (title[end] == open) ++depth;
      if (title[end] == close && --depth == 0) break;
    }
    // When the bracket is never closed, end is the title's size: the part is the rest of the title
    // and the outer loop stops.
    parts.added.push_back(title.substr(i + 1, end - i - 1));
    i = end;
  }
  // The cut is at the first dash: "A - B - C" has the core "A" and the part "B - C". The blanks
  // are required, so a hyphenated word stays whole.
  std::size_t dash = parts.core.find(" - ");
  if (dash != std::string::npos) {
    parts.added.push_back(parts.core.substr(dash + 3));
    parts.core.erase(dash);
  }
  for (const char* featuring : {" feat. ", " feat ", " ft. ", " featuring "}) {
    std::size_t at = find_lower(parts.core, featuring);
    if (at == std::string::npos) continue;
    parts.added.push_back(parts.core.substr(at + 1));
    parts.core.erase(at);
  }
  return parts;
}

// The folded parts that name another version of the song, sorted. A part that names a source
// or a guest ("From ...", "feat. ...") never does, whatever its names hold.
std::vector<std::string> versions_named(const title_parts__& parts) {
  static const char* const neutral_starts[] = {"from", "feat", "ft", "featuring", "with"};
  static const char* const version_words[] = {
      "reprise", "reprised", "unplugged", "remix",  "remixed", "mix",     "version", "lofi",
      "slowed",  "reverb",   "sped",      "live",   "acoustic", "instrumental", "karaoke", "edit",
      "demo",    "mashup",   "rework",    "cover",  "duet",    "female",  "male",    "extended",
      "radio",   "rendition", "recreated", "unwind", "club"};
  static const char* const neutral_parts[] = {"albumversion", "originalversion", "originalmix"};
  std::vector<std::string> versions;
  for (const std::string& added : parts.added) {
    std::vector<std::string> words = folded_words(added);
    if (starts_with_word(words, neutral_starts, sizeof neutral_starts / sizeof *neutral_starts)) continue;
    std::string folded = joined(words);
    // Without this test the word "version" or "mix" would make these parts count as another
    // version.
    if (std::find(std::begin(neutral_parts), std::end(neutral_parts), folded) != std::end(neutral_parts)) continue;
    // "Lo-Fi" is cut into "lo" and "fi", which the word list does not hold, so it is looked for in
    // the joined text.
    bool version = folded.find("lofi") != std::string::npos;
    for (const std::string& w : words)
      version = version || std::find(std::begin(version_words), std::end(version_words), w) != std::end(version_words);
    // The whole part is kept, not just the matching word, so "Live" and "Live 2010" are different
    // versions.
    if (version) versions.push_back(folded);
  }
  // Sorting lets the lists be compared with ==, whatever order the titles give their parts in.
  std::sort(versions.begin(), versions.end());
  return versions;
}

// The title without the parts that credit a guest ("(feat. X)", "[with X]", " ft. X"): a credit
// is no part of the song's title.
std::string without_guests(const std::string& title) {
  // "from" is absent here although versions_named passes over it: a named source stays in the
  // title until the core titles are compared.
  static const char* const guest_starts[] = {"feat", "ft", "featuring", "with"};
  const title_parts__ parts = parts_of(title);
  std::string kept = parts.core;
  for (const std::string& added : parts.added)
    if (!starts_with_word(folded_words(added), guest_starts, sizeof guest_starts / sizeof *guest_starts))
      kept += " " + added;
  return kept;
}

}  // namespace

std::string folded_text(const std::string& text) { return joined(folded_words(text)); }

std::string spelling_key(const std::string& text) {
  static const char* const variants[][2] = {{"ee", "i"}, {"oo", "u"}, {"aa", "a"}, {"ph", "f"}, {"w", "v"}, {"q", "k"}};
  // Joining first would let pairs form across words: "binaaankhen" would become "binaankhen", but
  // "binaankhen" would become "binankhen". Taken by word, both titles give "binaankhen".
  std::string key;
  // Word by word: "Bina Aankhen" and "Bina Ankhen" differ in the second word only.
  for (std::string word : folded_words(text)) {
    // Each variant works on the result of the one before it, in table order: "phool" becomes
    // "phul", then "ful".
    for (const auto& variant : variants) {
      std::string next;
      const std::string from = variant[0];
      for (std::size_t i = 0; i < word.size();) {
        if (word.compare(i, from.size(), from) == 0) {
          next += variant[1];
          i += from.size();
        } else {
          next += word[i++];
        }
      }
      word = next;
    }
    key += word;
  }
  return key;
}

title_match compare_titles(const std::string& track_title, const std::string& other_title) {
  const std::string a = folded_text(track_title), b = folded_text(other_title);
  // A title with no letters or digits matches nothing, not even itself.
  if (a.empty() || b.empty()) return title_match::different;
  if (a == b) return title_match::equal;
  const std::string bare_a = without_guests(track_title), bare_b = without_guests(other_title);
  // "Song (feat. X)" and "Song" are equal here.
  if (!folded_text(bare_a).empty() && folded_text(bare_a) == folded_text(bare_b)) return title_match::equal;
  // Other added parts are still in these keys, so "Phool (Live)" and "Ful" do not meet here:
  // "fullive" against "ful".
  if (spelling_key(bare_a) == spelling_key(bare_b)) return title_match::spelt_alike;
  title_parts__ pa = parts_of(track_title), pb = parts_of(other_title);
  std::string core_a = folded_text(pa.core), core_b = folded_text(pb.core);
  // A title that is all brackets is its own song title.
  if (core_a.empty() || core_b.empty()) return title_match::different;
  // Neither test covers the other. "Bina Ankhen" and "Binaankhen" fold to the same text, but their
  // keys are "binaankhen" and "binankhen" because the words are cut differently.
  if (core_a != core_b && spelling_key(pa.core) != spelling_key(pb.core)) return title_match::different;
  // "Song (From X)" and "Song" both name no version, so they are decorated; "Song (Live)" and
  // "Song" are different.
  return versions_named(pa) == versions_named(pb) ? title_match::decorated : title_match::different;
}

// Names fold by the same rules as titles, so "A & B" and "A and B" agree.
std::string folded_name(const std::string& name) { return folded_text(name); }
