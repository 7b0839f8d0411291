// The tokens of EXPRESS (ISO 10303-11), in which the recipes are written too.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "dictionary_compiler/schema.h"

namespace pelorin::express {

// Reads a text token by token, past white space and remarks. Words come in upper case. Whatever
// is not as expected throws a CompileError.
class Scanner {
 public:
  // The text must outlive the scanner.
  explicit Scanner(std::string_view text);

  // The line of the last token that was consumed or, after a failure, found wanting.
  int Line() const { return reported_line_; }
  bool AtEnd() const { return kind_ == Kind::kEnd; }
  bool AtDigits() const { return kind_ == Kind::kDigits; }
  // For keywords and punctuation; the content of a string never matches.
  bool At(std::string_view token) const { return kind_ != Kind::kString && token_ == token; }
  bool AtAny(std::initializer_list<std::string_view> tokens) const;
  bool Accept(std::string_view token);
  // Several tokens may be given, with blanks between them.
  void Expect(std::string_view tokens);

  std::string Name();
  // One or more, separated by commas.
  Names NameList();
  std::string String();
  int Integer();

  // Consumes any token; the end of the text is an error.
  void Skip();
  void SkipPast(std::string_view token);
  [[noreturn]] void FailExpecting(std::string_view expected);

 private:
  enum class Kind { kWord, kDigits, kString, kSymbol, kEnd };

  std::string Take(Kind kind, std::string_view description);
  void ReadToken();
  void SkipBlanksAndRemarks();
  void SkipEmbeddedRemark();
  std::string_view Consume(size_t length);

  std::string_view rest_;
  int line_ = 1;
  Kind kind_ = Kind::kEnd;
  std::string token_;
  int token_line_ = 1;
  int reported_line_ = 1;
};

}  // namespace pelorin::express
