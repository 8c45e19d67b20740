/*
 * Writes JSON answers and turns request text into values: query members, path segments, form
 * fields and counts. The parsers cut the text at its separators first and decode each piece
 * afterwards, so an escaped "&" or "=" stays part of its value. None of them throws on malformed
 * input itself; they pass it through or return an empty or false result.
 */
#include "answer.h"

void answer_json(httplib::Response& res, int status, const json_value& body, json_style style) {
  res.status = status;
  res.set_content(written_json(body, style), "application/json; charset=utf-8");
}

std::string url_encode(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // unsigned char keeps bytes above 127 positive, so both halves index hex within 0 to 15: a blank
  // (32) becomes %20.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string percent_decode(const std::string& text) {
  auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The escape has to fit whole: in "50%4" i is 2 and i + 2 equals the size, so the "%" is
    // copied as it stands.
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string raw_query_value(const httplib::Request& req, const std::string& name) {
  std::size_t question = req.target.find('?');
  if (question == std::string::npos) return "";
  std::string query = req.target.substr(question + 1);
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t amp = query.find('&', start);
    if (amp == std::string::npos) amp = query.size();
    std::string pair = query.substr(start, amp - start);
    // Comparing with the "=" included stops "q" from matching "query=1"; a name without "=" is
    // passed over, and the first match wins.
    if (pair.compare(0, name.size() + 1, name + "=") == 0)
      return percent_decode(pair.substr(name.size() + 1));
    start = amp + 1;
  }
  return "";
}

bool parse_count(const std::string& text, int& out) {
  // Nine digits reach 999999999 at most, which fits a 32-bit int, so the sum cannot overflow.
  // Leading zeros count towards the nine.
  if (text.empty() || text.size() > 9) return false;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = static_cast<int>(value);
  return true;
}

std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> parts;
  // Starts behind the leading slash. "/v1/" gives "v1" and an empty segment, "/" gives one empty
  // segment and an empty path gives none.
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

namespace {

// "+" stands for a blank in a form; "%2B" is a plus sign.
std::string form_decode(std::string text) {
  // Has to come before the decoding, or the plus sign from "%2B" would turn into a blank too.
  for (char& c : text)
    if (c == '+') c = ' ';
  return percent_decode(text);
}

}  // namespace

std::map<std::string, std::string> parse_form(const std::string& body) {
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string pair = body.substr(start, end - start);
    std::size_t eq = pair.find('=');
    // Without "=" the whole pair is the name and the value is empty; pairs with an empty name are
    // dropped.
    std::string key = form_decode(pair.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : form_decode(pair.substr(eq + 1));
    if (!key.empty()) fields.emplace(key, value);
    start = end + 1;
  }
  return fields;
}

std::string html_escape(const std::string& text) {
  std::string out;
  // One pass over the original text, so the "&" of an added reference is not escaped again; "&lt;"
  // in the input becomes "&amp;lt;".
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#039;";
        break;
      default:
        out += c;
    }
  }
  return out;
}
