// Texts as JioSaavn writes them: titles with HTML character references, page slugs and
// tokens, song lengths, and the words a search compares.
#pragma once
#include <string>
#include <vector>

// Replaces the references the service leaves in its texts (&quot; &amp; &#039; &apos; &lt;
// &gt; &copy; and numeric ones such as &#8217; or &#x27;) by the characters they stand for.
std::string decode_html_references(const std::string& text);
// Lower-case words of ASCII letters and digits joined by "-", as in /album/<slug>/...;
// "album" when nothing is left (a title in another script).
std::string slug_of(const std::string& title);
// A page token of the given length made from the seed, such as "SG7tqyDYavU_".
std::string token_of(const std::string& seed, std::size_t length);
// "3:03" under an hour, "1:02:05" from an hour on.
std::string duration_text(int seconds);
// The words of a text for searching: references decoded, split at every character that is
// neither an ASCII letter or digit nor part of a non-ASCII character, ASCII letters lowered.
std::vector<std::string> search_words(const std::string& text);
