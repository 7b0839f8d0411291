// Cuts an exchange file into tokens, holding only a small piece of it at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/files.h"
#include "host/sdai/part21.h"

namespace pelorin {

enum class Part21Token {
  kEnd,
  kKeyword,      // its text is in upper case
  kInstance,     // the digits after "#"
  kNumber,       // not yet checked
  kString,       // between the apostrophes, with its escapes
  kEnumeration,  // between the dots, in upper case
  kBinary,       // between the quotation marks
  kMark,         // any other single character
};

class Part21Lexer {
 public:
  // Stands on the first token.
  Part21Lexer(std::string_view path, Part21Progress progress);

  Part21Token Token() const { return token_; }
  // Valid until Advance().
  std::string_view Text() const { return text_; }
  void Advance();

  bool At(char mark) const { return token_ == Part21Token::kMark && text_.front() == mark; }
  bool At(std::string_view keyword) const {
    return token_ == Part21Token::kKeyword && text_ == keyword;
  }
  // Advances if the lexer is at that mark or keyword.
  bool Accept(auto token) {
    if (!At(token)) return false;
    Advance();
    return true;
  }
  // The same for a keyword that only a line break may have parted from the next.
  bool AcceptBeginning(std::string_view keyword);
  void Expect(auto token) {
    if (!Accept(token)) FailExpecting(Concat('"', token, '"'));
  }

  const VRNUnicodeString& Path() const { return path_; }
  std::uint64_t FileSize() const { return file_.Size(); }
  // Throws Part21Interrupted when the caller's progress says to stop.
  void AskToGoOn(double share_done) const;
  [[noreturn]] void Fail(std::string_view reason) const;
  [[noreturn]] void FailExpecting(std::string_view expected) const;

 private:
  // Reads on when all that is held has been scanned, keeping the token that is under way.
  bool Refill();
  char* DropLineBreaks(char* from, char* to);
  // NUL at the end of the file.
  char Peek() { return at_ != end_ || Refill() ? *at_ : '\0'; }
  void SkipWhile(std::uint8_t character_class);
  void SkipWhileAcrossPieces(std::uint8_t character_class);
  void SkipPast(char last, std::string_view construct);
  void SkipWord();

  // False for a comment, which is no token.
  bool Scan();
  void ScanString();
  void ScanAfterDot();
  void SkipComment();
  void Found(Part21Token token, size_t opening = 0, size_t closing = 0) {
    token_ = token;
    text_ = {start_ + opening, at_ - closing};
  }

  VRNUnicodeString path_;
  InputFile file_;
  Part21Progress progress_;
  std::uint64_t bytes_read_ = 0;

  // Line breaks mean nothing, even inside a token, so the buffer holds none. A NUL follows end_.
  std::string buffer_;
  char* start_ = buffer_.data();
  char* at_ = start_;
  char* end_ = start_;
  std::vector<const char*> line_starts_;  // within the piece that was read last
  std::uint64_t earlier_lines_ = 0;

  Part21Token token_ = Part21Token::kEnd;
  std::string_view text_;
};

}  // namespace pelorin
