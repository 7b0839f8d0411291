/*
 * Writes a model as an exchange file. Run puts the header, the instances and the closing lines
 * into a text buffer, and Flush hands it to the file whenever a line starts with enough text
 * waiting, after asking the progress function whether to go on. WriteInstance splits an instance
 * into records and WriteRecord a record into values, while WriteValue and WriteList call each
 * other for nested values. An exception on the way leaves the file without its Commit.
 */
#include <fmt/chrono.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ctime>

#include "host/base/files.h"
#include "host/sdai/dictionary.h"
#include "host/sdai/model.h"
#include "host/sdai/part21.h"
#include "host/sdai/part21_strings.h"
#include "host/sdai/published_schemas.h"
#include "host/sdai/store.h"

namespace pelorin {
namespace {

using Kind = SdaiPrimitiveH::Kind;

constexpr size_t kPieceSize = 256 << 10;
// A line goes on to the first comma after this column.
constexpr size_t kLineWidth = 100;

// Room for any integer or real.
using Digits = std::array<char, 32>;

// The result points into the digits, so it holds only until they are used again.
std::string_view IntegerText(std::int64_t integer, Digits& digits) {
  return {digits.data(), std::to_chars(digits.begin(), digits.end(), integer).ptr};
}

// The shortest text that reads back as the same value, with the point and the "E" of Part 21.
std::string_view RealText(double real, Digits& digits) {
  char* end = std::to_chars(digits.begin(), digits.end(), real).ptr;
  // Without an exponent this is the end, so the point goes before the exponent or after the last
  // digit: 5 becomes 5. and 1e+20 becomes 1.E+20.
  char* const exponent = std::find(digits.data(), end, 'e');
  if (exponent != end) *exponent = 'E';
  if (std::find(digits.data(), exponent, '.') == exponent) {
    std::copy_backward(exponent, end, end + 1);
    *exponent = '.';
    ++end;
  }
  return {digits.data(), end};
}

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  AppendPart21String(text, quoted);
  return quoted + '\'';
}

// The header's lists must have a member.
std::string QuotedList(const auto& texts) {
  std::string list;
  // Even an empty text is quoted to two characters, so the list is empty only before its first
  // member.
  for (const std::string_view text : texts) list += (list.empty() ? "" : ",") + Quoted(text);
  return Concat('(', list.empty() ? "''" : list, ')');
}

std::string HeaderText(const Part21Header& header, StepEdition edition) {
  // The current time is taken in UTC, which is why the offset is fixed at +00:00.
  const std::string time_stamp =
      header.time_stamp.empty()
          ? fmt::format("{:%Y-%m-%dT%H:%M:%S}+00:00", fmt::gmtime(std::time(nullptr)))
          : header.time_stamp;
  return fmt::format(
      "ISO-10303-21;\nHEADER;\n"
      "FILE_DESCRIPTION({},'2;1');\n"
      "FILE_NAME({},{},({}),({}),{},{},{});\n"
      "FILE_SCHEMA({});\n"
      "ENDSEC;\n",
      QuotedList(header.description), Quoted(header.name), Quoted(time_stamp),
      Quoted(header.author), Quoted(header.organization), Quoted(header.preprocessor_version),
      Quoted(header.originating_system), Quoted(header.authorization),
      QuotedList(Split(InfoOf(edition).file_schema, ";")));
}

class Writer {
 public:
  Writer(const SdaiModel& model, std::string_view path, StepEdition edition,
         const Part21Progress& progress)
      : model_(model), path_(path), edition_(edition), progress_(progress), file_(path) {}

  void Run(const Part21Header& header) {
    text_ = HeaderText(header, edition_) + "DATA;\n";
    for (const SdaiAppInstance* instance : model_.Instances()) WriteInstance(*instance);
    text_ += "ENDSEC;\nEND-ISO-10303-21;\n";
    Flush();
    // Comes after the last Flush, which can still throw when the progress function declines.
    file_.Commit();
  }

 private:
  void Flush() {
    // Before the first instance the share is 0, which also spares a model without instances the
    // division by zero.
    const double done = instance_ ? double(instance_->Index()) / double(model_.InstanceCount()) : 0;
    if (progress_ && !progress_(done))
      throw Part21Interrupted(Concat("Writing ", path_, " was interrupted."));
    file_.Write(text_);
    text_.clear();
  }

  void StartLine() {
    if (text_.size() >= kPieceSize) Flush();
    // Taken after the flush, which empties the text and would leave an earlier position pointing
    // past its end.
    line_start_ = text_.size();
  }

  void WriteComma() {
    text_ += ',';
    if (text_.size() - line_start_ < kLineWidth) return;
    text_ += '\n';
    StartLine();
  }

  void WriteInstance(const SdaiAppInstance& instance) {
    // Set before the line starts, since Flush, WriteRecord and WriteReal all read it.
    instance_ = &instance;
    const SdaiEntity& entity = instance.Entity();
    StartLine();
    WriteReference(instance);
    text_ += '=';
    // A complex instance looks like #5=(A(1)B(2)); with one record for each part, over that part's
    // own run of positions. Any other is a single record over all positions.
    if (entity.IsComplex()) {
      text_ += '(';
      for (const SdaiEntity::Part& part : entity.Parts())
        WriteRecord(part.name, part.first, part.count);
      text_ += ')';
    } else {
      WriteRecord(entity.Name(), 0, entity.Attributes().size());
    }
    text_ += ";\n";
  }

  // Writes a run of the instance's attribute positions.
  void WriteRecord(std::string_view name, size_t first, size_t count) {
    const std::span<const SdaiAttr* const> attributes = instance_->Entity().Attributes();
    const std::span<const SdaiPrimitiveH> values = instance_->Values();
    text_ += name;
    // A lone position without a declaration adds no parentheses here; they come from the value, as
    // those of an aggregate do.
    if (count == 1 && !attributes[first]) return WriteValue(values[first]);

    const std::vector<bool>& derived = derived_.Of(instance_->Entity());
    text_ += '(';
    for (size_t position = first; position < first + count; ++position) {
      if (position != first) WriteComma();
      // Tested before the value, so a derived position gets its asterisk whatever the instance
      // holds there.
      if (derived[position]) {
        text_ += '*';
      } else if (values[position].GetKind() == Kind::kUnset &&
                 attributes[position]->RequiresText()) {
        text_ += "''";
      } else {
        WriteValue(values[position]);
      }
    }
    text_ += ')';
  }

  void WriteValue(SdaiPrimitiveH value) {
    switch (value.GetKind()) {
      case Kind::kReal:
        return WriteReal(*value.AsReal());
      case Kind::kInteger:
      case Kind::kLongInteger:
        return Write(IntegerText(SdaiStore::NumberOf(value), digits_));
      case Kind::kInstance:
        return WriteReference(*value.AsInstance());
      case Kind::kString:
        return WriteString(SdaiStore::TextOf(value));
      case Kind::kLogical:
        // The order is that of SdaiLogical: 0 is false, 1 true and 2 unknown.
        return Write(std::array{".F.", ".T.", ".U."}[SdaiStore::NumberOf(value)]);
      case Kind::kEnumeration:
        return WriteBetween('.', SdaiStore::TextOf(value));
      case Kind::kBinary:
        return WriteBetween('"', SdaiStore::TextOf(value));
      case Kind::kSelect:
      case Kind::kAggregate:
        // Empty for an aggregate, so both kinds share this path: a select gives
        // LENGTH_MEASURE(2.5), a list just (1,2).
        Write(value.SelectTypeName());
        return WriteList(SdaiStore::Within(value));
      case Kind::kDerived:
        return Write("*");
      case Kind::kUnset:
      case Kind::kReference:
        return Write("$");
    }
  }

  void Write(std::string_view text) { text_ += text; }

  void WriteBetween(char mark, std::string_view text) {
    text_ += mark;
    text_ += text;
    text_ += mark;
  }

  void WriteString(std::string_view text) {
    // Spares plain text the temporary string that Quoted builds.
    if (IsPlainPart21String(text)) return WriteBetween('\'', text);
    Write(Quoted(text));
  }

  void WriteReference(const SdaiAppInstance& instance) {
    text_ += '#';
    text_ += IntegerText(instance.GetInstanceId(), digits_);
  }

  void WriteReal(double real) {
    // to_chars would write such a number as a word like inf, which is no real in the file.
    if (!std::isfinite(real)) {
      throw VRNError(Concat(path_, " cannot be written: a number of ",
                            instance_->GetInstanceTypeName(), " is infinite or undefined."));
    }
    text_ += RealText(real, digits_);
  }

  void WriteList(std::span<const SdaiPrimitiveH> members) {
    text_ += '(';
    for (const SdaiPrimitiveH& member : members) {
      // Comparing addresses finds the first member, even among equal values.
      if (&member != members.data()) WriteComma();
      WriteValue(member);
    }
    text_ += ')';
  }

  const SdaiModel& model_;
  std::string_view path_;
  StepEdition edition_;
  const Part21Progress& progress_;
  OutputFile file_;
  // Built from the edition, so it must be declared after it.
  DerivedPositions derived_{edition_};

  const SdaiAppInstance* instance_ = nullptr;
  std::string text_;  // not yet in the file
  size_t line_start_ = 0;
  // Shared by all numbers, so each text must be appended before the next one is made.
  Digits digits_{};
};

}  // namespace

void WritePart21(const SdaiModel& model, std::string_view path, StepEdition edition,
                 const Part21Header& header, const Part21Progress& progress) {
  Writer(model, path, edition, progress).Run(header);
}

}  // namespace pelorin
