/*
 * Splits text into tokens and holds one of them ready: token_, kind_ and token_line_ describe it,
 * and rest_ is the text behind it. Taking a token reads the next one at once, so the scanner
 * stands on a token or at the end. Words are turned into upper case, so keywords must be given in
 * capitals.
 */
#include "dictionary_compiler/scanner.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "host/base/text.h"

namespace pelorin::express {
namespace {

// The parameter is unsigned because the functions of <cctype> are undefined for negative values.
bool IsDigit(unsigned char c) { return std::isdigit(c); }
bool IsSpace(unsigned char c) { return std::isspace(c); }
bool IsWordCharacter(unsigned char c) { return std::isalnum(c) || c == '_'; }

size_t LengthOfRun(std::string_view text, bool (*belongs)(unsigned char)) {
  return std::find_if_not(text.begin(), text.end(), belongs) - text.begin();
}

}  // namespace

Scanner::Scanner(std::string_view text) : rest_(text) { ReadToken(); }

bool Scanner::AtAny(std::initializer_list<std::string_view> tokens) const {
  return std::ranges::any_of(tokens, [this](std::string_view token) { return At(token); });
}

bool Scanner::Accept(std::string_view token) {
  if (!At(token)) return false;
  Skip();
  return true;
}

void Scanner::Expect(std::string_view tokens) {
  // If a later token fails, the earlier ones stay consumed.
  for (const std::string_view token : Split(tokens, " ")) {
    if (!Accept(token)) FailExpecting(Concat('"', token, '"'));
  }
}

std::string Scanner::Name() { return Take(Kind::kWord, "a name"); }

Names Scanner::NameList() {
  Names names = {Name()};
  while (Accept(",")) names.push_back(Name());
  return names;
}

std::string Scanner::String() { return Take(Kind::kString, "a string"); }

int Scanner::Integer() {
  const std::string digits = Take(Kind::kDigits, "a number");
  // No sign can occur here, as "-" is a token of its own.
  const std::optional<long long> value = ParseInteger(digits);
  if (!value || !std::in_range<int>(*value)) throw CompileError(digits + " is too large");
  return static_cast<int>(*value);
}

void Scanner::Skip() {
  if (AtEnd()) FailExpecting("more");
  // Keeps the line of the token just taken, though the next one may lie further down.
  reported_line_ = token_line_;
  ReadToken();
}

void Scanner::SkipPast(std::string_view token) {
  while (!AtEnd() && !At(token)) Skip();
  Expect(token);
}

void Scanner::FailExpecting(std::string_view expected) {
  reported_line_ = token_line_;
  const std::string found = AtEnd() ? "the end of the file" : Concat('"', token_, '"');
  throw CompileError(Concat("expected ", expected, ", found ", found));
}

std::string Scanner::Take(Kind kind, std::string_view description) {
  if (kind_ != kind) FailExpecting(description);
  // Copied first, because Skip overwrites token_.
  std::string token = token_;
  Skip();
  return token;
}

void Scanner::ReadToken() {
  SkipBlanksAndRemarks();
  token_line_ = line_;
  if (rest_.empty()) {
    kind_ = Kind::kEnd;
    token_.clear();
  } else if (IsDigit(rest_.front())) {
    kind_ = Kind::kDigits;
    token_ = Consume(LengthOfRun(rest_, IsDigit));
  } else if (IsWordCharacter(rest_.front())) {
    kind_ = Kind::kWord;
    token_ = ToUpper(Consume(LengthOfRun(rest_, IsWordCharacter)));
  } else if (rest_.front() == '\'') {
    // A doubled quote reads as two strings, which is all the same to code that is skipped.
    kind_ = Kind::kString;
    Consume(1);
    token_ = Consume(rest_.find('\''));
    Consume(1);
  } else {
    kind_ = Kind::kSymbol;
    // Symbols are single characters, so ":=" arrives as two tokens.
    token_ = Consume(1);
  }
}

void Scanner::SkipBlanksAndRemarks() {
  while (true) {
    Consume(LengthOfRun(rest_, IsSpace));
    if (rest_.starts_with("--")) {
      // Leaves the line break to the next round, which skips it as a blank.
      Consume(rest_.find('\n'));
    } else if (rest_.starts_with("(*")) {
      SkipEmbeddedRemark();
    } else {
      return;
    }
  }
}

// Embedded remarks nest.
void Scanner::SkipEmbeddedRemark() {
  int depth = 0;
  do {
    const int step = rest_.starts_with("(*") - rest_.starts_with("*)");
    depth += step;
    // Both characters of a mark go together, so "(*)" opens a remark without closing it. In "(* a
    // (* b *) c *)" the depth runs 1, 2, 1, 0.
    Consume(step == 0 ? 1 : 2);
  } while (depth > 0 && !rest_.empty());
}

// Stops at the end of the text.
std::string_view Scanner::Consume(size_t length) {
  const std::string_view piece = rest_.substr(0, length);
  rest_.remove_prefix(piece.size());
  line_ += static_cast<int>(std::ranges::count(piece, '\n'));
  return piece;
}

}  // namespace pelorin::express
