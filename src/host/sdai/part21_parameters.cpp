#include "host/sdai/part21_parameters.h"

#include <algorithm>
#include <charconv>

#include "host/sdai/part21_strings.h"

namespace pelorin {
namespace {

using Kind = SdaiPrimitiveH::Kind;

// No schema nests a tenth as deep. Everything that walks a value relies on this limit.
constexpr int kMaxDepth = 64;

// For a real that is out of range: whether it is too small rather than too large.
bool Underflows(std::string_view real) {
  const size_t exponent = real.find_first_of("Ee");
  if (exponent != std::string_view::npos) return real[exponent + 1] == '-';
  return real.find('.') < real.find_first_of("123456789");
}

}  // namespace

std::int64_t Part21Parameters::ReadInstanceNumber() {
  const std::string_view digits = lexer_.Text();
  if (lexer_.Token() != Part21Token::kInstance || digits.empty())
    lexer_.FailExpecting("an instance number");
  // The lexer lets only digits into an instance number; this is the reader's hottest number.
  std::int64_t number = 0;
  for (const char digit : digits) {
    number = number * 10 + (digit - '0');
    if (number > SdaiStore::kMaxShortNumber) lexer_.Fail("an instance number is too large");
  }
  lexer_.Advance();
  return number;
}

void Part21Parameters::ReadMembers(int depth) {
  lexer_.Expect('(');
  if (lexer_.Accept(')')) return;
  do {
    values_.push_back(ReadValue(depth));
  } while (lexer_.Accept(','));
  if (!lexer_.Accept(')')) lexer_.FailExpecting("\",\" or \")\"");
}

SdaiPrimitiveH Part21Parameters::ReadValue(int depth) {
  if (depth > kMaxDepth) lexer_.Fail(Concat("values are nested more than ", kMaxDepth, " deep"));
  if (lexer_.Token() == Part21Token::kInstance) return SdaiStore::Reference(ReadInstanceNumber());
  if (lexer_.Token() == Part21Token::kKeyword) return ReadTyped(depth + 1);
  if (lexer_.At('(')) return ReadAggregate(depth + 1);
  const SdaiPrimitiveH value = SimpleValue();
  lexer_.Advance();
  return value;
}

SdaiPrimitiveH Part21Parameters::ReadAggregate(int depth) {
  const size_t first = values_.size();
  ReadMembers(depth);
  const SdaiPrimitiveH aggregate = store_.Aggregate(Values().subspan(first));
  values_.resize(first);
  return aggregate;
}

SdaiPrimitiveH Part21Parameters::ReadTyped(int depth) {
  const SdaiPrimitiveH type_name = store_.Text(Kind::kEnumeration, lexer_.Text());
  lexer_.Advance();
  lexer_.Expect('(');
  const SdaiPrimitiveH value = ReadValue(depth);
  lexer_.Expect(')');
  // Only a simple value or a list needs its type named, and of several names the innermost does.
  const Kind kind = value.GetKind();
  if (!value.IsSet() || kind == Kind::kSelect) return value;
  return store_.Select(SdaiStore::TextOf(type_name), value);
}

SdaiPrimitiveH Part21Parameters::SimpleValue() {
  const std::string_view text = lexer_.Text();
  switch (lexer_.Token()) {
    case Part21Token::kNumber:
      return Number(text);
    case Part21Token::kString:
      if (IsPlainPart21String(text)) return store_.Text(Kind::kString, text);
      return store_.Text(Kind::kString, DecodePart21String(text));
    case Part21Token::kEnumeration:
      if (text == "T") return SdaiStore::Logical(SdaiLogical::kTrue);
      if (text == "F") return SdaiStore::Logical(SdaiLogical::kFalse);
      if (text == "U") return SdaiStore::Logical(SdaiLogical::kUnknown);
      return store_.Text(Kind::kEnumeration, text);
    case Part21Token::kBinary:
      return store_.Text(Kind::kBinary, text);
    default:
      if (lexer_.At('$')) return {};
      if (lexer_.At('*')) return SdaiStore::Derived();
      lexer_.FailExpecting("a value");
  }
}

SdaiPrimitiveH Part21Parameters::Number(std::string_view text) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  // Only a real has a point or an exponent; an integer too large for 64 bits is read as a real.
  std::int64_t integer = 0;
  if (std::ranges::none_of(text, [](char c) { return c == '.' || c == 'E' || c == 'e'; })) {
    if (const auto [end, error] = std::from_chars(text.begin(), text.end(), integer);
        end == text.end() && error == std::errc())
      return store_.Integer(integer);
  }

  double real = 0;
  const auto [end, error] = std::from_chars(text.begin(), text.end(), real);
  if (end != text.end() || error == std::errc::invalid_argument) lexer_.FailExpecting("a number");
  if (error == std::errc()) return SdaiStore::Real(real);
  if (Underflows(text)) return SdaiStore::Real(0);
  overflow_ = true;
  return {};
}

}  // namespace pelorin
