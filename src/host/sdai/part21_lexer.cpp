/*
 * Scans the file in one buffer, from which line breaks are squeezed out as each piece is read.
 * start_ marks the token under way, at_ the next character and end_ the end of what is held; when
 * at_ meets end_, the scanning helpers call Refill, which moves the unfinished token to the front
 * and appends more. As that can move the text, Found takes its view only once the token is
 * complete.
 */
#include "host/sdai/part21_lexer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/sdai/part21_strings.h"

namespace pelorin {
namespace {

constexpr std::uint64_t kPieceSize = 256 << 10;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum CharacterClass : std::uint8_t {
  kSpace = 1 << 0,
  kDigit = 1 << 1,
  kInNumber = 1 << 2,
  kInWord = 1 << 3,
  kLowerCase = 1 << 4,
  kHexDigit = 1 << 5,
};

// One bit for each class, so one look-up can test several. NUL has none, which SkipWhile relies on
// to stop.
constexpr auto kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  const auto add = [&](std::string_view characters, int character_class) {
    for (const unsigned char c : characters) classes[c] |= character_class;
  };
  add(" \t\f\v", kSpace);
  add("0123456789", kDigit | kInNumber | kInWord | kHexDigit);
  add("+-.Ee", kInNumber);
  add("ABCDEFGHIJKLMNOPQRSTUVWXYZ_-", kInWord);
  add("abcdefghijklmnopqrstuvwxyz", kLowerCase);
  add("ABCDEF", kHexDigit);
  return classes;
}();

bool Is(char c, std::uint8_t character_class) {
  return (kClasses[static_cast<unsigned char>(c)] & character_class) != 0;
}

char* Find(char* from, char* to, char c) {
  void* found = std::memchr(from, c, to - from);
  return found ? static_cast<char*>(found) : to;
}

}  // namespace

Part21Lexer::Part21Lexer(std::string_view path, Part21Progress progress)
    : path_(path), file_(path), progress_(std::move(progress)) {
  if (Refill() && std::string_view(at_, end_).starts_with(kByteOrderMark))
    at_ += kByteOrderMark.size();
  Advance();
}

bool Part21Lexer::Refill() {
  // Needs at_ to be at end_, as all that is held then counts as scanned. The token is moved before
  // the resize, which may free the storage that start_ points into.
  const size_t kept = end_ - start_;
  std::memmove(buffer_.data(), start_, kept);
  const size_t piece = std::min(kPieceSize, FileSize() + 1);
  if (buffer_.size() <= kept + piece) buffer_.resize(kept + piece + 1);
  start_ = buffer_.data();
  at_ = end_ = start_ + kept;

  // A piece of nothing but line breaks shrinks to nothing, so reading goes on until a character is
  // left or the file yields no more bytes.
  for (size_t count = piece; at_ == end_ && count > 0;) {
    AskToGoOn(std::min(1., double(bytes_read_) / double(FileSize() + 1)));
    earlier_lines_ += line_starts_.size();
    line_starts_.clear();
    count = file_.Read({at_, piece});
    bytes_read_ += count;
    end_ = DropLineBreaks(at_, at_ + count);
  }
  *end_ = '\0';
  return at_ != end_;
}

void Part21Lexer::AskToGoOn(double share_done) const {
  if (progress_ && !progress_(share_done))
    throw Part21Interrupted(Concat("Reading ", path_, " was interrupted."));
}

// Compacts in place, as out never passes from: "ab\r\ncd" becomes "abcd", with the place of "c"
// noted. Only a line feed counts as a line, so a CR LF pair split between pieces is counted once.
char* Part21Lexer::DropLineBreaks(char* from, char* to) {
  char* out = from;
  while (from < to) {
    char* const line_end = Find(from, to, '\n');
    char* const text_end = std::remove(Find(from, line_end, '\r'), line_end, '\r');
    out = std::copy(from, text_end, out);
    if (line_end != to) line_starts_.push_back(out);
    from = line_end + 1;
  }
  return out;
}

// The NUL after end_ stops every run, so only reaching end_ asks for more of the file.
inline void Part21Lexer::SkipWhile(std::uint8_t character_class) {
  char* at = at_;
  while (Is(*at, character_class)) ++at;
  at_ = at;
  if (at == end_) SkipWhileAcrossPieces(character_class);
}

void Part21Lexer::SkipWhileAcrossPieces(std::uint8_t character_class) {
  while (at_ == end_ && Refill()) {
    char* at = at_;
    while (Is(*at, character_class)) ++at;
    at_ = at;
  }
}

void Part21Lexer::SkipPast(char last, std::string_view construct) {
  while ((at_ = Find(at_, end_, last)) == end_)
    if (!Refill()) Fail(Concat("the file ends inside ", construct));
  ++at_;
}

void Part21Lexer::SkipWord() {
  SkipWhile(kInWord);
  // Scan has already passed the first character, so start_ is tested too: in "aBC" the run meets
  // no lower case.
  if (!Is(*at_, kLowerCase) && !Is(*start_, kLowerCase)) return;
  SkipWhile(kInWord | kLowerCase);
  std::ranges::copy(ToUpper({start_, at_}), start_);
}

void Part21Lexer::Advance() {
  while (!Scan()) SkipComment();
}

bool Part21Lexer::AcceptBeginning(std::string_view keyword) {
  if (token_ != Part21Token::kKeyword || !text_.starts_with(keyword)) return false;
  text_.remove_prefix(keyword.size());
  // Otherwise the rest becomes the current keyword without a new scan: "ENDSCOPEPOINT" leaves
  // "POINT".
  if (text_.empty()) Advance();
  return true;
}

bool Part21Lexer::Scan() {
  start_ = at_;
  SkipWhile(kSpace);
  start_ = at_;
  if (at_ == end_) {
    Found(Part21Token::kEnd);
    return true;
  }

  const char first = *at_++;
  if (first == '#') {
    SkipWhile(kDigit);
    Found(Part21Token::kInstance, 1);
  } else if (Is(first, kDigit) || first == '-' || first == '+') {
    // Tested before keywords, because digits and the hyphen are word characters too.
    SkipWhile(kInNumber);
    Found(Part21Token::kNumber);
  } else if (Is(first, kInWord | kLowerCase) || first == '!' || first == '&') {
    SkipWord();
    Found(Part21Token::kKeyword);
  } else if (first == '\'') {
    ScanString();
  } else if (first == '.') {
    ScanAfterDot();
  } else if (first == '"') {
    SkipWhile(kHexDigit);
    if (Peek() != '"') Fail("a binary value is malformed");
    ++at_;
    Found(Part21Token::kBinary, 1, 1);
  } else if (first == '/' && Peek() == '*') {
    return false;
  } else {
    Found(Part21Token::kMark);
  }
  return true;
}

void Part21Lexer::ScanString() {
  SkipPast('\'', "a string");
  // A doubled apostrophe belongs to the string, so 'it''s' is one token, even if a piece ends
  // between the two.
  while (Peek() == '\'') {
    ++at_;
    SkipPast('\'', "a string");
  }
  Found(Part21Token::kString, 1, 1);
}

void Part21Lexer::ScanAfterDot() {
  if (Is(Peek(), kDigit)) {
    SkipWhile(kInNumber);
    return Found(Part21Token::kNumber);
  }
  SkipWord();
  if (Peek() != '.' || at_ == start_ + 1) Fail("an enumeration item is malformed");
  ++at_;
  Found(Part21Token::kEnumeration, 1, 1);
}

void Part21Lexer::SkipComment() {
  ++at_;
  do {
    start_ = at_;
    SkipPast('*', "a comment");
  } while (Peek() != '/');
  ++at_;
}

void Part21Lexer::Fail(std::string_view reason) const {
  // A line that starts exactly at at_ is not counted, so a failure after the last token of a line
  // names that line.
  const auto lines_in_piece = std::ranges::lower_bound(line_starts_, at_) - line_starts_.begin();
  throw VRNError(Concat(path_, ", line ", 1 + earlier_lines_ + lines_in_piece, ": ", reason, '.'));
}

void Part21Lexer::FailExpecting(std::string_view expected) const {
  if (token_ == Part21Token::kEnd) Fail(Concat("the file ends where ", expected, " must follow"));
  constexpr size_t kQuoted = 40;
  std::string found;
  AppendPart21String(std::string_view(start_, at_).substr(0, kQuoted), found);
  Fail(Concat("expected ", expected, ", found \"", ReplaceAll(found, "''", "'"), '"'));
}

}  // namespace pelorin
