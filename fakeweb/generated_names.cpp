/*
 * Makes up titles and artist names from fixed word lists and rewrites them the way another service
 * might spell them. The title makers draw from the caller's random source, while the two rewriters
 * for punctuation and accents draw nothing and give the same result for the same text. The lists
 * and the rewriters depend on each other: the Hindi list decides which titles count as Hindi in
 * Latin letters, and the spelling and accent tables decide what can be changed.
 */
#include "generated_names.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

const char* const adjectives[] = {
    "Silver",   "Golden", "Quiet",  "Electric", "Velvet",  "Crimson",  "Paper",   "Hollow",
    "Midnight", "Neon",   "Wild",   "Broken",   "Distant", "Northern", "Lucky",   "Little",
    "Summer",   "Winter", "Blue",   "Scarlet",  "Gentle",  "Restless", "Faded",   "Bright",
    "Lonely",   "Hidden", "Secret", "Burning",  "Frozen",  "Sleepy",   "Endless", "Open"};
const char* const nouns[] = {
    "River",  "Harbour", "Lantern", "Echo",      "Garden", "Highway", "Signal",  "Mirror",
    "Ocean",  "Canyon",  "Orchard", "Satellite", "Parade", "Window",  "Compass", "Ember",
    "Meadow", "Thunder", "Letter",  "Station",   "Island", "Feather", "Engine",  "Circus",
    "Valley", "Shadow",  "Horizon", "Fever",     "Planet", "Avenue",  "Rain",    "Heart"};
// Each accented letter used here has its row in accents; a new word with another one would keep it
// in without_accents.
const char* const accented[] = {"Café",  "Déjà Vu",  "Señorita", "Naïve",    "Über",
                                "Crème", "Fiancée", "Rosé",     "Jalapeño", "Piñata"};
// No two of these are spellings of one word (spelt_otherwise would make them one).
const char* const hindi_words[] = {
    "Tum",    "Hi",     "Ho",       "Dil",     "Diyan",   "Gallan",  "Kesariya", "Tera",    "Mera",
    "Pyaar",  "Ishq",   "Zindagi",  "Sajna",   "Yaara",   "Mahi",    "Channa",   "Raat",    "Baarish",
    "Saawan", "Jaana",  "Dhoop",    "Chaand",  "Bina",    "Naina",   "Aankhen",  "Khwaab",  "Safar",
    "Manzil", "Rang",   "Rasiya",   "Jaadu",   "Lamha",   "Yaadein", "Tujhe",    "Dekha",   "Suno",
    "Kahin",  "Kabhi",  "Dhadkan",  "Qurbaan", "Deewana", "Aashiqui", "Mohabbat", "Hawa",   "Pehli",
    "Main",   "Sang",   "Kinare",   "Barsaat", "Jashn",   "Nazar",   "Mastani",  "Sooraj",  "Roshni",
    "Aasmaan", "Dooriyan"};
// Another common spelling of some of them; each one is the same word once spelt alike.
const char* const spellings[][2] = {
    {"Hi", "Hee"},         {"Deewana", "Diwana"},   {"Qurbaan", "Kurbaan"}, {"Pyaar", "Pyar"},
    {"Jaana", "Jana"},     {"Baarish", "Barish"},   {"Saawan", "Sawan"},    {"Dhoop", "Dhup"},
    {"Chaand", "Chand"},   {"Khwaab", "Khwab"},     {"Aankhen", "Ankhen"},  {"Yaara", "Yara"},
    {"Jaadu", "Jadu"},     {"Aashiqui", "Ashiqui"}, {"Mahi", "Mahee"},      {"Sooraj", "Suraj"},
    {"Aasmaan", "Asman"},  {"Dooriyan", "Duriyan"}, {"Roshni", "Roshnee"},  {"Zindagi", "Zindagee"},
    {"Hawa", "Hava"},      {"Pehli", "Pehlee"},     {"Kahin", "Kaheen"},    {"Kabhi", "Kabhee"},
    {"Ishq", "Ishk"},      {"Barsaat", "Barsat"},   {"Mastani", "Mastaani"}, {"Nazar", "Nazaar"}};
const char* const devanagari_words[] = {"बारिश", "धूप",   "चाँद",  "सपना", "दिल",   "प्यार", "रात",
                                        "सफ़र",  "ख़्वाब", "यादें", "हवा",  "रंग",   "नज़र"};
const char* const dubbed_words[] = {"Kadhal", "Nilave",   "Mazhai", "Kanave", "Idhayam", "Prema",  "Vaana",
                                    "Manasu", "Kannamma", "Uyire",  "Ennai",  "Neeye",   "Poove",  "Chinni"};
// Tamil and Telugu words in their own scripts, used whole as titles.
const char* const dubbed_script[] = {"மழை", "காதல்", "நிலா", "கனவு", "இதயம்", "ప్రేమ", "వాన", "కల", "మనసు"};
// indian_artist picks from this list by position, so a change of order or length gives other names
// for the same number.
const char* const indian_artists[] = {
    "A. R. Rahman",  "Shankar-Ehsaan-Loy", "Vishal-Shekhar", "Salim-Sulaiman", "Sachin-Jigar",
    "Amit Trivedi",  "M. M. Keeravani",    "K. S. Chithra",  "S. P. Balasubrahmanyam", "Pritam",
    "Shaan",         "Sonu Nigam",         "K.K.",           "Mohit Chauhan",  "Lata Mangeshkar",
    "Kishore Kumar", "R. D. Burman",       "Béla Shende",    "Ajay-Atul",      "Shalmali Kholgadé"};
const char* const dub_singers[] = {"Sid Sriram", "Chinmayi",     "Haricharan",       "Shweta Mohan",
                                   "Karthik",    "Anirudh Ravichander", "Vijay Prakash", "Sunitha Upadrasta"};
// Accented letters and the plain ones another service writes.
const char* const accents[][2] = {{"é", "e"}, {"è", "e"}, {"ê", "e"}, {"ë", "e"}, {"á", "a"}, {"à", "a"},
                                  {"â", "a"}, {"ä", "a"}, {"í", "i"}, {"ï", "i"}, {"ó", "o"}, {"ö", "o"},
                                  {"ô", "o"}, {"ú", "u"}, {"ü", "u"}, {"ñ", "n"}, {"ç", "c"}, {"É", "E"},
                                  {"Ü", "U"}};

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on after the inserted text, so a replacement that contains from is not
  // replaced again. from must not be empty, since an empty text matches everywhere.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string without_accents(std::string text) {
  // Works on whole UTF-8 sequences rather than single bytes: "Café" goes from five bytes to "Cafe"
  // with four.
  for (const auto& accent : accents) text = replaced(text, accent[0], accent[1]);
  return text;
}

}  // namespace

std::string english_title(random_source__& r) {
  if (r.per_mille(40)) return r.per_mille(500) ? std::string(r.pick(accented)) : std::string(r.pick(adjectives)) + " " + r.pick(accented);
  switch (r.below(5)) {
    case 0:
      return r.pick(nouns);
    case 1:
      return std::string("The ") + r.pick(adjectives) + " " + r.pick(nouns);
    case 2:
      return std::string(r.pick(nouns)) + " of " + r.pick(nouns);
    // Takes both 3 and 4, so an adjective with a noun fills two of the five cases.
    default:
      return std::string(r.pick(adjectives)) + " " + r.pick(nouns);
  }
}

std::string hindi_title(random_source__& r) {
  std::string title = r.pick(hindi_words);
  for (int n = r.per_mille(500) ? 2 : 1; n > 0; --n) {
    std::string word = r.pick(hindi_words);
    // A word already in the title is skipped rather than drawn again, so a title has one to three
    // words: "Dil", "Dil" and "Raat" give "Dil Raat".
    if (title.find(word) == std::string::npos) title += " " + word;
  }
  return title;
}

std::string generated_title(random_source__& r) {
  int kind = r.below(100);
  // Of the numbers 0 to 99, those below 55 give an English title, 55 to 91 a Hindi one in Latin
  // letters, and 92 to 99 one in Devanagari.
  if (kind < 55) return english_title(r);
  if (kind < 92) return hindi_title(r);
  std::string title = r.pick(devanagari_words);
  std::string word = r.pick(devanagari_words);
  // A second word equal to the first is left out, which keeps the title at one word.
  if (r.per_mille(500) && word != title) title += " " + word;
  return title;
}

std::string song_title(random_source__& r) {
  std::string title = generated_title(r);
  int kind = r.below(100);
  // Numbers 0 to 2 add a noun after " & " to a title of any kind. written_otherwise later turns
  // that sign into "and".
  if (kind < 3) return title + " & " + r.pick(nouns);
  // English here means plain ASCII and not made wholly of Hindi words. Accented and Devanagari
  // titles fail because their UTF-8 bytes are 0x80 or above.
  bool english = !hindi_in_latin(title) && std::all_of(title.begin(), title.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
  // Only English titles get a part number. A title that drew 3 or 4 but is not English comes back
  // unchanged.
  if (kind < 5 && english) return title + (r.per_mille(500) ? ", Pt. 2" : " Part II");
  return title;
}

std::string indian_artist(int n) {
  const int count = static_cast<int>(sizeof indian_artists / sizeof *indian_artists);
  // Numbers past the end start again: with 20 names, 20 gives the same artist as 0. n must not be
  // negative, or the remainder would be a negative index.
  return indian_artists[n % count];
}

std::string dub_singer(random_source__& r) { return r.pick(dub_singers); }

std::string dubbed_title(random_source__& r) {
  if (r.per_mille(300)) return r.pick(dubbed_script);
  std::string title = r.pick(dubbed_words);
  // The second word is not compared with the first, so a title may hold the same word twice.
  if (r.per_mille(500)) title += std::string(" ") + r.pick(dubbed_words);
  return title;
}

bool hindi_in_latin(const std::string& title) {
  std::vector<std::string> words = words_of(title);
  // Without this check a blank title would pass the loop below and count as Hindi.
  if (words.empty()) return false;
  // Each word has to match the list exactly, capitals included, so "Dil Raat" passes and "Dil
  // River" does not.
  for (const std::string& word : words)
    if (std::none_of(std::begin(hindi_words), std::end(hindi_words), [&](const char* w) { return word == w; }))
      return false;
  return true;
}

std::string spelt_otherwise(random_source__& r, const std::string& title) {
  std::vector<std::string> words = words_of(title);
  // Positions of the words that have another spelling. A word stands at most once in the left
  // column of spellings, so no position is listed twice for one occurrence.
  std::vector<std::size_t> spellable;
  for (std::size_t i = 0; i < words.size(); ++i)
    for (const auto& s : spellings)
      if (words[i] == s[0]) spellable.push_back(i);
  if (spellable.empty()) return title;
  // Just one of the words changes, even when several could: "Pyaar Dhoop" becomes "Pyar Dhoop" or
  // "Pyaar Dhup".
  std::size_t at = spellable[static_cast<std::size_t>(r.below(static_cast<int>(spellable.size())))];
  for (const auto& s : spellings)
    if (words[at] == s[0]) {
      words[at] = s[1];
      break;
    }
  std::string spelt;
  // Joined with single blanks, so wider gaps in the title are lost once a word was changed.
  for (const std::string& word : words) spelt += (spelt.empty() ? "" : " ") + word;
  return spelt;
}

std::string written_otherwise(const std::string& text) {
  std::string out = without_accents(text);
  out = replaced(out, " & ", " and ");
  // Together with the next step this brings both endings of song_title to one form: "Golden River,
  // Pt. 2" becomes "Golden River, Part 2", and "Golden River Part II" becomes "Golden River Part
  // 2".
  out = replaced(out, "Pt. ", "Part ");
  // Only an ending " II" is changed. The size test comes first because a shorter text would make
  // the unsigned position wrap round.
  if (out.size() >= 3 && out.compare(out.size() - 3, 3, " II") == 0) out.replace(out.size() - 2, 2, "2");
  return out;
}

std::string name_written_otherwise(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // "A. R. Rahman": the initials written together, "A.R. Rahman".
    bool initial_dot = name[i] == ' ' && i >= 2 && name[i - 1] == '.' && i + 2 < name.size() && name[i + 2] == '.';
    // In "A. R. Rahman" the blank at 2 has a dot before it and another two places on, so it goes.
    // The blank at 5 stays, as "Ra" follows it and not an initial with its dot.
    if (initial_dot) continue;
    // A hyphen becomes a blank, which turns a joined name into separate words.
    out += name[i] == '-' ? ' ' : name[i];
  }
  return without_accents(out);
}
