/*
 * Writes the run's report as one HTML page with its style inside, handed to the caller in pieces.
 * The counts come first, then the entries not found, grouped by reason, then those found; within a
 * list the playlist order is kept. The builders append to one html string, which the list loop
 * offers to out after each entry and report_page hands over at the end. The tracks decide how many
 * entries there are; outcomes and targets are matched to them by index and may be shorter.
 */
#include "report_page.h"

#include <cctype>

#include "encoders.h"
#include "text.h"

namespace {

// The class names here are those the builders below write, so a name must change in both places.
// The page's policy admits inline style but no outside stylesheet or font.
const char style[] = R"(
:root { color-scheme: light; --line: #d8dde3; --muted: #5b6570; }
* { box-sizing: border-box; }
body { margin: 0 auto; max-width: 72rem; padding: 1.5rem 1rem 3rem; font: 15px/1.45 system-ui, sans-serif;
       color: #1d2329; background: #fafbfc; }
h1 { font-size: 1.6rem; margin: 0 0 .25rem; overflow-wrap: anywhere; }
h2 { font-size: 1.2rem; margin: 2rem 0 .5rem; padding-bottom: .25rem; border-bottom: 2px solid var(--line); }
h3 { font-size: 1rem; margin: 1.25rem 0 .5rem; color: #8a3b12; }
a { color: #0b57a4; overflow-wrap: anywhere; }
.meta { margin: 0; color: var(--muted); overflow-wrap: anywhere; }
.counts { display: flex; flex-wrap: wrap; gap: .5rem; list-style: none; padding: 0; margin: 1rem 0 0; }
.counts li { padding: .25rem .75rem; border-radius: 1rem; background: #e9edf1; }
.counts .found { background: #dcf2e3; }
.counts .missing { background: #fbe4d6; }
ol.entries { list-style: none; margin: 0; padding: 0; }
.entry { display: grid; grid-template-columns: 2.5rem 64px minmax(0, 1fr) minmax(9rem, 14rem); gap: .25rem 1rem;
         align-items: start; padding: .75rem 0; border-bottom: 1px solid var(--line); }
.position { color: var(--muted); text-align: right; font-variant-numeric: tabular-nums; }
.cover { width: 64px; height: 64px; border-radius: 4px; background: #e3e7eb; object-fit: cover; display: block; }
.song > div { overflow-wrap: anywhere; }
.title { font-weight: 600; }
.artists, .album { color: var(--muted); }
.links { font-size: .85rem; }
.links a { display: block; }
.outcome .badge { display: inline-block; padding: 0 .5rem; border-radius: .75rem; font-size: .85rem;
                  background: #fbe4d6; }
.entry.found .badge { background: #dcf2e3; }
.outcome .reason { display: block; color: var(--muted); font-size: .85rem; }
@media (max-width: 40rem) {
  .entry { grid-template-columns: 2rem 48px minmax(0, 1fr); }
  .cover { width: 48px; height: 48px; }
  .outcome { grid-column: 3; }
}
)";

// Outside text as the page shows it: without control characters, and escaped.
void add_escaped(std::string& html, const std::string& text) {
  // Both kinds of quote are on the list because the result also goes inside quoted attributes,
  // such as addresses.
  if (plain_report_text(text) && text.find_first_of("&<>\"'") == std::string::npos)
    html += text;  // most texts: nothing to take out or escape, nothing to copy
  else
    html += encode_html_chars(report_text(text));
}

std::string escaped(const std::string& text) {
  std::string html;
  add_escaped(html, text);
  return html;
}

// The comparison minds case and admits only these two schemes; an address with any other is shown
// as text and never becomes a link or a picture.
bool web_address(const std::string& address) {
  return address.compare(0, 8, "https://") == 0 || address.compare(0, 7, "http://") == 0;
}

// A link when the address is a web address, the text alone otherwise.
void add_link(std::string& html, const std::string& address, const std::string& text, const char* css_class) {
  const bool linked = web_address(address);
  html += linked ? "<a class=\"" : "<span class=\"";
  html += css_class;
  if (linked) {
    html += "\" href=\"";
    add_escaped(html, address);
  }
  // Closes whichever attribute was opened last: the address of a link, or the class of a plain
  // span.
  html += "\">";
  add_escaped(html, text);
  html += linked ? "</a>" : "</span>";
}

// A line of the entry around what add puts in; no line when it puts in nothing.
template <typename adding>
void add_line(std::string& html, const char* css_class, adding add) {
  // start is the size before the opening tag and inner the size after it. If add leaves the size
  // at inner, cutting back to start removes the tag again. So add may only append, and only to
  // this same html.
  const std::size_t start = html.size();
  html += "<div class=\"";
  html += css_class;
  html += "\">";
  const std::size_t inner = html.size();
  add();
  if (html.size() == inner)
    html.resize(start);
  else
    html += "</div>";
}

// The reason as shown: several candidates tell what each was turned down for.
std::string reason_shown(const entry_outcome__& outcome) {
  std::string shown = reason_text(outcome.reason);
  if (outcome.reason != reason__::several_candidates) return shown;
  std::string each;
  // Only the doubts are listed, in the order they were noted: a differing cover and then a
  // differing length read "several candidates (cover differs, length differs)".
  for (reason__ miss : outcome.misses)
    if (outcome_of(miss) == outcome__::no_confident_match) each += (each.empty() ? "" : ", ") + std::string(reason_text(miss));
  return shown + " (" + each + ")";
}

const entry_outcome__& outcome_at(const run_report__& report, std::size_t index) {
  // Static because a reference to it is returned. An entry without a record thus reads as
  // not_on_service with no reason.
  static const entry_outcome__ none;
  return index < report.outcomes.size() ? report.outcomes[index] : none;
}

void add_entry_html(std::string& html, const run_report__& report, std::size_t index) {
  const spy_tag__& track = report.tracks[index];
  const entry_outcome__& outcome = outcome_at(report, index);
  // A named empty text lets target be a reference in both cases, without copying the address.
  static const std::string no_target;
  const std::string& target = index < report.targets.size() ? report.targets[index] : no_target;
  const bool found = outcome.outcome == outcome__::found;
  // Positions count from 1, so the track at index 0 gets the id "entry-1".
  const std::string number = std::to_string(index + 1);

  html += found ? "<li class=\"entry found\" id=\"entry-" : "<li class=\"entry\" id=\"entry-";
  html += number;
  html += "\" data-outcome=\"";
  // Outcome and reason texts come from the fixed vocabulary, whose texts hold no character that
  // needs escaping.
  html += outcome_text(outcome.outcome);
  html += "\" data-reason=\"";
  html += reason_text(outcome.reason);
  html += "\"><span class=\"position\">";
  html += number;
  html += "</span>";
  if (web_address(track.small_cover)) {
    html += "<img class=\"cover\" src=\"";
    add_escaped(html, track.small_cover);
    html += "\" alt=\"\" width=\"64\" height=\"64\">";
  } else {
    // An empty box keeps the cover's column filled, so the song and outcome stay in theirs.
    html += "<span class=\"cover\"></span>";
  }

  html += "<div class=\"song\">";
  add_line(html, "title", [&] {
    if (track.title.empty())
      html += "(no title)";
    else
      add_escaped(html, track.title);
  });
  add_line(html, "artists", [&] { add_escaped(html, replace_string_all(track.artists, ",", ", ", 0)); });
  add_line(html, "album", [&] {
    const std::size_t start = html.size();
    add_escaped(html, track.album);
    const std::string length = track_length(track, false);
    if (length.empty()) return;
    // The dot is put in only when an album name precedes the length. With neither of them the line
    // stays empty and add_line drops it.
    if (html.size() != start) html += " &middot; ";
    html += "<span class=\"length\">";
    html += length;
    html += "</span>";
  });
  add_line(html, "links", [&] {
    if (!track.link.empty()) add_link(html, track.link, track.link, "spotify");
    // A found entry links to its target; any other gets a search link instead, unless it has no
    // title to search for.
    if (found)
      add_link(html, target, target, "target");
    else if (!track.title.empty())
      add_link(html, search_address(report, track), "Search " + report.service + " for " + track.title, "search");
  });
  html += "</div>";

  html += "<div class=\"outcome\"><span class=\"badge\">";
  html += outcome_text(outcome.outcome);
  html += "</span>";
  if (outcome.reason != reason__::none) {
    html += "<span class=\"reason\">";
    add_escaped(html, reason_shown(outcome));
    html += "</span>";
  }
  html += "</div></li>\n";
}

void add_list_html(std::string& html, const run_report__& report, const std::vector<std::size_t>& entries,
                   const report_out& out) {
  html += "<ol class=\"entries\">\n";
  for (std::size_t index : entries) {
    add_entry_html(html, report, index);
    // Between entries no add_line is at work. Inside one, positions in html are still held and the
    // text may be cut back to them, so it must not be handed on there.
    hand_on_when_full(html, out);
  }
  html += "</ol>\n";
}

std::string counts_html(const run_report__& report) {
  auto count = [&report](outcome__ outcome) {
    std::size_t n = 0;
    // Goes through outcome_at, so tracks without a record are counted too and the counts add up to
    // the number of entries.
    for (std::size_t i = 0; i < report.tracks.size(); ++i) n += outcome_at(report, i).outcome == outcome ? 1 : 0;
    return n;
  };
  std::string html = "<ul class=\"counts\"><li><b>" + std::to_string(report.tracks.size()) + "</b> entries</li>";
  html += "<li class=\"found\"><b>" + std::to_string(count(outcome__::found)) + "</b> found</li>";
  for (outcome__ outcome : {outcome__::not_on_service, outcome__::no_confident_match, outcome__::not_checked,
                            outcome__::not_on_spotify, outcome__::not_a_song}) {
    std::size_t n = count(outcome);
    // Outcomes that did not occur are left out, while the found count is shown even at 0.
    if (n != 0)
      html += "<li class=\"missing\"><b>" + std::to_string(n) + "</b> " + outcome_text(outcome) + "</li>";
  }
  return html + "</ul>\n";
}

}  // namespace

void report_page(const run_report__& report, const report_out& out) {
  // Escaped once, for both the title and the heading.
  const std::string name = escaped(report.playlist_name);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      // Nothing on the page may run, whatever a name holds; pictures come from the web.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src https: http:; "
      "style-src 'unsafe-inline'\">\n"
      "<title>" + name + " - " + report.program + " report</title>\n<style>" + style + "</style>\n</head>\n<body>\n";
  html += "<header>\n<h1>" + name + "</h1>\n";
  html += "<p class=\"meta\">";
  add_link(html, report.playlist_link, report.playlist_link, "playlist");
  html += "</p>\n";
  html += "<p class=\"meta\">Spotify to " + escaped(report.service) + " with " + report.program + ", " +
          escaped(report.date) + "</p>\n";
  // Tells of a run that ended early: with 120 tracks looked at in a playlist of 300, the line says
  // "120 of 300". The counts below cover only those 120.
  if (report.playlist_entries > report.tracks.size())
    html += "<p class=\"meta stopped\">The run stopped after " + std::to_string(report.tracks.size()) + " of " +
            std::to_string(report.playlist_entries) + " entries: the others were not looked at.</p>\n";
  html += counts_html(report) + "</header>\n";

  // Entries not found, grouped by reason in the vocabulary's order; then those found.
  std::vector<std::size_t> found;
  // groups[g] belongs to the reason at place g of reasons_in_order, so the two must be walked with
  // the same index.
  std::vector<std::vector<std::size_t>> groups(reasons_in_order().size());
  for (std::size_t i = 0; i < report.tracks.size(); ++i) {
    const entry_outcome__& outcome = outcome_at(report, i);
    if (outcome.outcome == outcome__::found) {
      found.push_back(i);
      continue;
    }
    // Each reason stands once in that order, so an entry lands in one group; those without a
    // reason go to the group of none, the first.
    for (std::size_t g = 0; g < groups.size(); ++g)
      if (reasons_in_order()[g] == outcome.reason) groups[g].push_back(i);
  }
  const std::size_t missing = report.tracks.size() - found.size();
  if (missing != 0) {
    html += "<section id=\"not-found\">\n<h2>Not found (" + std::to_string(missing) + ")</h2>\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (groups[g].empty()) continue;
      const reason__ reason = reasons_in_order()[g];
      // The heading takes its outcome from the reason, for example "No confident match: cover
      // differs (3)". For none it is the outcome alone.
      std::string heading = outcome_text(outcome_of(reason));
      // No outcome text is empty, so there is a first character. The cast to unsigned char is
      // needed because toupper is undefined for negative values.
      heading[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(heading[0])));
      if (reason != reason__::none) heading += std::string(": ") + reason_text(reason);
      html += "<section class=\"reason\" data-reason=\"" + std::string(reason_text(reason)) + "\">\n<h3>" + heading +
              " (" + std::to_string(groups[g].size()) + ")</h3>\n";
      // May hand on what html holds so far, so the code after it must only append and not count on
      // earlier text still being there.
      add_list_html(html, report, groups[g], out);
      html += "</section>\n";
    }
    html += "</section>\n";
  }
  if (!found.empty()) {
    html += "<section id=\"found\">\n<h2>Found (" + std::to_string(found.size()) + ")</h2>\n";
    add_list_html(html, report, found, out);
    html += "</section>\n";
  }
  html += "</body>\n</html>\n";
  // Hands over what the lists left behind; without it the end of the page would be lost.
  out(html);
}

std::string report_page(const run_report__& report) {
  std::string page;
  // Joins the pieces in the order they arrive, so the whole page is held in memory here, unlike
  // with the other overload.
  report_page(report, [&page](const std::string& piece) { page += piece; });
  return page;
}
