/*
 * Parses a whole JSON text by recursive descent into an nlohmann value, moving one pointer forward
 * through the text. value() looks at one character to pick the parser, and object() and array()
 * call back into it for what they hold. On success a parser leaves the pointer just past what it
 * read. A false passes straight up to read(), which turns it into nullopt, so after a failure
 * neither the pointer nor the half-filled output means anything.
 */
#include "engine/core/json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace bc::json_reader {
namespace {

using json = nlohmann::json;

// Bounds the recursion, and so the stack used by nested input. The outermost container counts as
// depth 1, so 512 nested arrays are read and a 513th is declined.
constexpr int kMaxDepth = 512;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool in(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Lead byte first, then six bits per following byte: 0xE9 becomes 0xC3 0xA9. Surrogates are not
// checked here; escape() has already paired or refused them.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Only space may follow the one value: "1 2" stops at the 2 and is declined, as is an empty
  // text.
  bool document(json& out) {
    skip_space();
    if (!value(out, 0)) return false;
    skip_space();
    return p_ == end_;
  }

 private:
  const char* p_;
  const char* end_;

  void skip_space() {
    while (p_ != end_ && is_space(*p_)) ++p_;
  }

  bool take(char c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  // Looks at the length first, so the comparison never reads past the end. What follows is not
  // examined: "truex" passes here and fails in the caller, which wants a comma, a closing bracket
  // or the end.
  bool word(std::string_view w) {
    if (static_cast<size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }

  // Expects leading space already skipped. depth is the number of containers open around this
  // value.
  bool value(json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        out = true;
        return word("true");
      case 'f':
        out = false;
        return word("false");
      case 'n':
        out = nullptr;
        return word("null");
      default:
        return number(out);
    }
  }

  bool object(json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;  // '{'
    out = json::object();
    auto& members = *out.get_ptr<json::object_t*>();
    skip_space();
    if (take('}')) return true;
    for (;;) {
      std::string key;
      if (p_ == end_ || *p_ != '"' || !string(key)) return false;
      skip_space();
      if (!take(':')) return false;
      skip_space();
      json v;
      if (!value(v, depth)) return false;
      // A repeated key keeps its last value, as nlohmann's parser does.
      auto [it, inserted] = members.try_emplace(std::move(key), std::move(v));
      // try_emplace leaves v untouched when the key exists, so it can still be moved here:
      // {"a":1,"a":2} gives 2.
      if (!inserted) it->second = std::move(v);
      skip_space();
      if (take(',')) {
        // The loop now demands another key, so a trailing comma as in {"a":1,} is declined.
        skip_space();
        continue;
      }
      return take('}');
    }
  }

  bool array(json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;  // '['
    out = json::array();
    auto& items = *out.get_ptr<json::array_t*>();
    skip_space();
    if (take(']')) return true;
    for (;;) {
      // Each element is parsed in place. Nested values grow their own arrays, not this one, so the
      // reference to the last item holds during the call.
      items.emplace_back();
      if (!value(items.back(), depth)) return false;
      skip_space();
      if (take(',')) {
        skip_space();
        continue;
      }
      return take(']');
    }
  }

  // After the opening quote: plain printable ASCII is copied in one piece; escapes and
  // multi-byte characters take the careful path.
  bool string(std::string& out) {
    ++p_;  // '"'
    const char* start = p_;
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.assign(start, p_);
        ++p_;
        return true;
      }
      if (c == '\\' || c < 0x20 || c >= 0x80) break;
      ++p_;
    }
    // Keeps the run copied so far and leaves the pointer on the character that ended it, for
    // string_rest() to append from there.
    out.assign(start, p_);
    return string_rest(out);
  }

  bool string_rest(std::string& out) {
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;  // control characters must be escaped
      if (c == '\\') {
        if (!escape(out)) return false;
      } else if (c >= 0x80) {
        if (!utf8_sequence(out)) return false;
      } else {
        out += static_cast<char>(c);
        ++p_;
      }
    }
    return false;
  }

  bool escape(std::string& out) {
    ++p_;  // '\\'
    if (p_ == end_) return false;
    const char e = *p_++;
    switch (e) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    int unit = hex4();
    if (unit < 0) return false;
    uint32_t cp = static_cast<uint32_t>(unit);
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate with no high one before it
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (!word("\\u")) return false;
      const int low = hex4();
      if (low < 0xDC00 || low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
    }
    append_utf8(out, cp);
    return true;
  }

  // Gives 0 to 0xFFFF, or -1 without moving the pointer; "00e9" gives 233.
  int hex4() {
    if (end_ - p_ < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex_value(p_[i]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    p_ += 4;
    return v;
  }

  // Well-formed UTF-8 only: no overlong forms, no encoded surrogates, nothing past U+10FFFF.
  bool utf8_sequence(std::string& out) {
    const auto b0 = static_cast<unsigned char>(p_[0]);
    int more = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    // The second byte's range is what shuts out bad forms: after E0 a byte below A0 would be
    // overlong, after ED one above 9F a surrogate, after F4 one above 8F past U+10FFFF. C0 and C1
    // could only start overlong forms, so they fall through to the refusal.
    if (in(b0, 0xC2, 0xDF)) {
      more = 1;
    } else if (b0 == 0xE0) {
      more = 2, lo = 0xA0;
    } else if (in(b0, 0xE1, 0xEC) || b0 == 0xEE || b0 == 0xEF) {
      more = 2;
    } else if (b0 == 0xED) {
      more = 2, hi = 0x9F;
    } else if (b0 == 0xF0) {
      more = 3, lo = 0x90;
    } else if (in(b0, 0xF1, 0xF3)) {
      more = 3;
    } else if (b0 == 0xF4) {
      more = 3, hi = 0x8F;
    } else {
      return false;
    }
    if (end_ - p_ <= more) return false;
    if (!in(static_cast<unsigned char>(p_[1]), lo, hi)) return false;
    for (int i = 2; i <= more; ++i)
      if (!in(static_cast<unsigned char>(p_[i]), 0x80, 0xBF)) return false;
    out.append(p_, static_cast<size_t>(more) + 1);
    p_ += more + 1;
    return true;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? : a whole number is unsigned when it has
  // no sign, signed with one, and a double when it has a fraction, an exponent or no room.
  bool number(json& out) {
    const char* start = p_;
    const bool negative = take('-');
    if (p_ == end_ || !is_digit(*p_)) return false;
    // A leading zero stands alone: in "012" reading stops at the 1, which the caller then
    // declines.
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || !is_digit(*p_)) return false;
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !is_digit(*p_)) return false;
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    // Both conversions start again from the first character, sign included. A whole number too big
    // for 64 bits, such as 18446744073709551616, falls through to the double below.
    if (whole) {
      if (negative) {
        std::int64_t v = 0;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) {
          out = v;
          return true;
        }
      } else {
        std::uint64_t v = 0;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) {
          out = v;
          return true;
        }
      }
    }
    double d = 0;
    auto r = std::from_chars(start, p_, d);
    // Out of range (too large, or too small to keep) is left to nlohmann: it rejects the one
    // and rounds the other its own way.
    if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(d)) return false;
    // "0.0e5" is a true zero and is kept; "1e-400" has a digit that is not zero, so a zero result
    // would be a rounding.
    if (d == 0 && !zero_digits(start, p_)) return false;
    out = d;
    return true;
  }

  // Whether a number's digits before its exponent are all zero (so a zero result is exact).
  static bool zero_digits(const char* from, const char* to) {
    for (const char* c = from; c != to; ++c) {
      if (*c == 'e' || *c == 'E') break;
      if (*c >= '1' && *c <= '9') return false;
    }
    return true;
  }
};

}  // namespace

std::optional<json> read(std::string_view text) {
  Reader reader(text);
  json out;
  if (!reader.document(out)) return std::nullopt;
  return out;
}

}  // namespace bc::json_reader
