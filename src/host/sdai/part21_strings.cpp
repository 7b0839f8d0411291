/*
 * Decodes from the front of the written text: small helpers each test for one piece and cut it off
 * the view, while Decoder gathers the results as UTF-8. An escape is tried on a copy of the view,
 * so that a broken one can still be read as plain characters. Encoding goes one character at a
 * time and keeps a hexadecimal run open as long as the characters need the same width.
 */
#include "host/sdai/part21_strings.h"

#include <fmt/format.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>

namespace pelorin {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstAstral = 0x10000;
constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kSurrogatesOfAKind = 0x400;

// The difference is unsigned, so a unit below the range wraps to a huge number and one comparison
// tests both ends.
bool IsAmong(char32_t unit, char32_t surrogates) { return unit - surrogates < kSurrogatesOfAKind; }
bool IsCharacter(char32_t code) {
  return code <= 0x10FFFF && !IsAmong(code, kHighSurrogates) && !IsAmong(code, kLowSurrogates);
}
bool IsPrintable(char c) { return c >= ' ' && c <= '~'; }

int Utf8Length(char32_t code) {
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < kFirstAstral ? 3 : 4;
}

void AppendUtf8(char32_t code, std::string& text) {
  if (!IsCharacter(code)) code = kReplacement;
  const int length = Utf8Length(code);
  // The low byte holds the length marks, 0xC0, 0xE0 or 0xF0, and the cast drops the rest. For 0xE9
  // the length is 2, and the bytes are 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
  const char32_t lead = length == 1 ? 0 : 0xFF00 >> length;
  text += static_cast<char>(lead | code >> (6 * (length - 1)));
  for (int shift = 6 * (length - 2); shift >= 0; shift -= 6)
    text += static_cast<char>(0x80 | (code >> shift & 0x3F));
}

// Takes one character of UTF-8, or else one byte as ISO 8859-1.
char32_t TakeCharacter(std::string_view& text) {
  const auto first = static_cast<std::uint8_t>(text.front());
  // The leading one bits give the length: 2 to 4 for a lead byte, but 0 for ASCII and 1 for a
  // continuation byte, which are both taken as single bytes. The text must not be empty.
  const size_t length = std::countl_one(first);
  bool valid = length >= 2 && length <= 4 && length <= text.size();
  char32_t code = first & (0x7F >> length);
  for (size_t i = 1; valid && i < length; ++i) {
    valid = (text[i] & 0xC0) == 0x80;
    code = code << 6 | (text[i] & 0x3F);
  }
  // The length test refuses overlong forms: 0xC0 0xAF would give 0x2F, which needs one byte, not
  // two.
  valid = valid && IsCharacter(code) && Utf8Length(code) == static_cast<int>(length);
  text.remove_prefix(valid ? length : 1);
  return valid ? code : first;
}

// The characters 128 to 255 of one part of ISO 8859, in UTF-8.
using UpperHalf = std::array<std::string, 128>;

UpperHalf LoadUpperHalf(int part) {
  UpperHalf half;
  const iconv_t converter = iconv_open("UTF-8", fmt::format("ISO-8859-{}", part).c_str());
  const bool known = reinterpret_cast<std::intptr_t>(converter) != -1;
  for (size_t i = 0; i < half.size(); ++i) {
    char byte = static_cast<char>(half.size() + i);
    std::array<char, 4> utf8{};
    char* in = &byte;
    char* out = utf8.data();
    size_t in_left = 1;
    size_t out_left = utf8.size();
    if (known) iconv(converter, &in, &in_left, &out, &out_left);
    half[i].assign(utf8.data(), out);
    // Nothing was written if the part leaves this byte undefined or iconv does not know the part.
    if (half[i].empty()) AppendUtf8(kReplacement, half[i]);
  }
  if (known) iconv_close(converter);
  return half;
}

// "\PA\" to "\PI\" choose parts 1 to 9.
constexpr char kFirstPage = 'A';
constexpr char kLastPage = 'I';

// Loads a part on its first use and keeps it. The page is an index here, so it must already be
// checked, as Page does: 'C' gives index 2 and part 3.
const UpperHalf& UpperHalfOf(char page) {
  static std::array<std::optional<UpperHalf>, kLastPage - kFirstPage + 1> halves;
  std::optional<UpperHalf>& half = halves[page - kFirstPage];
  if (!half) half = LoadUpperHalf(page - kFirstPage + 1);
  return *half;
}

bool Take(std::string_view& text, std::string_view beginning) {
  if (!text.starts_with(beginning)) return false;
  text.remove_prefix(beginning.size());
  return true;
}

// Takes exactly that many digits or leaves the text alone. Eight digits just fill the 32 bits, so
// the number cannot overflow.
std::optional<char32_t> TakeHex(std::string_view& text, size_t digits) {
  std::uint32_t code = 0;
  if (text.size() < digits ||
      std::from_chars(text.data(), text.data() + digits, code, 16).ptr != text.data() + digits)
    return std::nullopt;
  text.remove_prefix(digits);
  return code;
}

class Decoder {
 public:
  std::string Run(std::string_view written) {
    while (!written.empty()) {
      if (Take(written, "''")) {
        text_ += '\'';
      } else if (written.front() != '\\' || !TakeEscape(written)) {
        AppendUtf8(TakeCharacter(written), text_);
      }
    }
    return std::move(text_);
  }

 private:
  // Changes nothing unless a whole escape stands there.
  bool TakeEscape(std::string_view& written) {
    std::string_view rest = written;
    const size_t size = text_.size();
    const bool whole = Escape(rest);
    if (whole) written = rest;
    if (!whole) text_.resize(size);
    return whole;
  }

  bool Escape(std::string_view& rest) {
    if (Take(rest, R"(\\)")) {
      text_ += '\\';
      return true;
    }
    if (Take(rest, R"(\X2\)")) return CodeRun(rest, 4);
    if (Take(rest, R"(\X4\)")) return CodeRun(rest, 8);
    if (Take(rest, R"(\S\)")) return Shifted(rest);
    if (Take(rest, R"(\P)")) return Page(rest);
    const std::optional<char32_t> code = Take(rest, R"(\X\)") ? TakeHex(rest, 2) : std::nullopt;
    if (code) AppendUtf8(*code, text_);
    return code.has_value();
  }

  // Many systems write UTF-16, with its surrogate pairs, where the standard has UCS-2.
  bool CodeRun(std::string_view& rest, size_t digits) {
    while (std::optional<char32_t> code = TakeHex(rest, digits)) {
      std::string_view after = rest;
      const char32_t next = TakeHex(after, digits).value_or(0);
      if (IsAmong(*code, kHighSurrogates) && IsAmong(next, kLowSurrogates)) {
        // D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A surrogate without its
        // partner goes to AppendUtf8 as it is and is replaced there.
        code =
            kFirstAstral + (*code - kHighSurrogates) * kSurrogatesOfAKind + next - kLowSurrogates;
        rest = after;
      }
      AppendUtf8(*code, text_);
    }
    return Take(rest, R"(\X0\)");
  }

  bool Shifted(std::string_view& rest) {
    if (rest.empty() || !IsPrintable(rest.front())) return false;
    const auto low = static_cast<std::uint8_t>(rest.front());
    // On the first page \S\i means 0x69 + 0x80 = 0xE9, which is already the Unicode number, so no
    // table is needed.
    if (page_ == kFirstPage) AppendUtf8(low + 0x80, text_);
    if (page_ != kFirstPage) text_ += UpperHalfOf(page_)[low];
    // An apostrophe is doubled here too, so both must be taken.
    if (!Take(rest, "''")) rest.remove_prefix(1);
    return true;
  }

  bool Page(std::string_view& rest) {
    if (rest.size() < 2 || rest[0] < kFirstPage || rest[0] > kLastPage || rest[1] != '\\')
      return false;
    // Set only after the whole escape is checked; it then holds until the next such escape or the
    // end of the string.
    page_ = rest[0];
    rest.remove_prefix(2);
    return true;
  }

  std::string text_;
  char page_ = kFirstPage;
};

}  // namespace

bool IsPlainPart21String(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return IsPrintable(c) && c != '\'' && c != '\\'; });
}

std::string DecodePart21String(std::string_view written) { return Decoder().Run(written); }

void AppendPart21String(std::string_view text, std::string& written) {
  int open_width = 0;  // in bytes, of the characters of the "\X2\" or "\X4\" run that is open
  const auto set_width = [&](int width) {
    if (width == open_width) return;
    if (open_width != 0) written += R"(\X0\)";
    if (width != 0) written += width == 2 ? R"(\X2\)" : R"(\X4\)";
    open_width = width;
  };
  while (!text.empty()) {
    if (const char c = text.front(); IsPrintable(c)) {
      set_width(0);
      written.append(c == '\'' || c == '\\' ? 2 : 1, c);
      text.remove_prefix(1);
    } else {
      const std::uint32_t code = TakeCharacter(text);
      // The width must be settled first, as the next line takes its number of digits from it: 0xE9
      // alone becomes \X2\00E9\X0\.
      set_width(code < kFirstAstral ? 2 : 4);
      fmt::format_to(std::back_inserter(written), "{:0{}X}", code, 2 * open_width);
    }
  }
  set_width(0);
}

}  // namespace pelorin
