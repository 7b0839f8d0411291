#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "host/base/compression.h"
#include "host/sdai/dictionary.h"
#include "host/sdai/model.h"
#include "host/sdai/part21.h"
#include "host/sdai/part21_parameters.h"
#include "host/sdai/part21_warnings.h"
#include "host/sdai/published_schemas.h"
#include "host/sdai/unknown_items.h"

namespace pelorin {
namespace {

using Kind = SdaiPrimitiveH::Kind;
using Flaw = Part21Warning::Kind;

struct HeaderSection {
  Part21Header header;
  std::vector<VRNUnicodeString> schemas;
};

// Takes a lone string for a list of one.
std::vector<VRNUnicodeString> Texts(SdaiPrimitiveH list) {
  if (list.AsString()) return {list.Text()};
  std::vector<VRNUnicodeString> texts;
  for (const SdaiPrimitiveH member : list.AsAggregate()) texts.push_back(member.Text());
  return texts;
}

VRNUnicodeString Joined(const std::vector<VRNUnicodeString>& texts) {
  VRNUnicodeString joined;
  for (const VRNUnicodeString& text : texts) joined += (joined.empty() ? "" : ", ") + text;
  return joined;
}

void TakeFileName(const SdaiAggrInstance& values, Part21Header& header) {
  header.name = values[0].Text();
  header.time_stamp = values[1].Text();
  header.author = Joined(Texts(values[2]));
  header.organization = Joined(Texts(values[3]));
  header.preprocessor_version = values[4].Text();
  header.originating_system = values[5].Text();
  header.authorization = values[6].Text();
}

// A file of another kind, such as XML or a compressed file under a plain name, is said to be one.
[[noreturn]] void FailAsNoStepFile(const Part21Lexer& lexer) {
  std::array<char, kKindShownWithin> start{};
  InputFile file(lexer.Path());
  const size_t size = file.Read(start);
  if (auto other =
          OtherKindInPlaceOf(StepText::kPart21, lexer.Path(), {start.data(), size},
                             size < start.size(), TemporaryDirectory::Holds(lexer.Path()))) {
    throw VRNError(*std::move(other));
  }
  lexer.Fail("this is not a STEP file: it does not begin with \"ISO-10303-21;\"");
}

HeaderSection ReadHeaderSection(Part21Lexer& lexer) {
  if (!lexer.Accept("ISO-10303-21")) FailAsNoStepFile(lexer);
  lexer.Expect(';');
  lexer.Expect("HEADER");
  lexer.Expect(';');

  HeaderSection section;
  SdaiStore store;
  Part21Parameters parameters(lexer, store);
  while (!lexer.Accept("ENDSEC")) {
    if (lexer.Token() != Part21Token::kKeyword) lexer.FailExpecting("a header entry");
    const std::string entry(lexer.Text());
    lexer.Advance();
    parameters.Clear();
    parameters.ReadList();
    lexer.Expect(';');
    const SdaiAggrInstance values(parameters.Values());
    if (entry == "FILE_DESCRIPTION") section.header.description = Texts(values[0]);
    if (entry == "FILE_NAME") TakeFileName(values, section.header);
    if (entry == "FILE_SCHEMA") section.schemas = Texts(values[0]);
  }
  lexer.Expect(';');
  return section;
}

// Whether the type holds the item; nothing when no enumeration is among the choices that it has.
std::optional<bool> HoldsItem(const SdaiType& type, std::string_view item) {
  if (type.kind == SdaiType::Kind::kEnumeration) return std::ranges::count(type.items, item) > 0;
  if (type.kind != SdaiType::Kind::kSelect) return std::nullopt;
  std::optional<bool> holds;
  for (const SdaiType* choice : type.choices) {
    const std::optional<bool> by_choice = HoldsItem(choice->Underlying(), item);
    if (by_choice) holds = holds.value_or(false) || *by_choice;
  }
  return holds;
}

// An item that the attribute's enumeration, or the type that names the value, lacks.
bool IsUnknownItem(SdaiPrimitiveH value, const SdaiType* declared, const SdaiSchema& schema) {
  if (value.getValue().GetKind() != Kind::kEnumeration) return false;
  const std::string_view item = value.AsEnumeration();
  if (const std::string_view type_name = value.SelectTypeName(); !type_name.empty()) {
    declared = schema.Type(type_name);
  }
  return declared && !HoldsItem(declared->Underlying(), item).value_or(true);
}

// A value of another kind where the attribute's type is an enumeration, a boolean or a logical:
// a string, a number or an instance in the place of an item.
bool IsNoItem(SdaiPrimitiveH value, const SdaiType* declared) {
  // References are resolved later.
  if (!declared || !(value.IsSet() || value.GetKind() == Kind::kReference)) return false;
  const SdaiType::Kind kind = declared->Underlying().kind;
  const Kind held = value.getValue().GetKind();
  if (kind == SdaiType::Kind::kEnumeration) return held != Kind::kEnumeration;
  if (kind == SdaiType::Kind::kBoolean || kind == SdaiType::Kind::kLogical)
    return held != Kind::kLogical;
  return false;
}

// Whether the attribute's type is an enumeration, a boolean or a logical.
bool IsItemType(const SdaiType* declared) {
  if (!declared) return false;
  const SdaiType::Kind kind = declared->Underlying().kind;
  return kind == SdaiType::Kind::kEnumeration || kind == SdaiType::Kind::kBoolean ||
         kind == SdaiType::Kind::kLogical;
}

// A real with a fraction where the attribute's type, or that of its members, is an integer.
bool HoldsFraction(SdaiPrimitiveH value, const SdaiType* declared) {
  if (!declared || value.GetKind() == Kind::kSelect) return false;
  const SdaiType& type = declared->Underlying();
  if (type.kind == SdaiType::Kind::kInteger) {
    const std::optional<double> real =
        value.GetKind() == Kind::kReal ? value.AsReal() : std::nullopt;
    return real && *real != std::trunc(*real);
  }
  if (type.kind != SdaiType::Kind::kAggregate || !value.IsAggregate()) return false;
  const SdaiType::Kind members = type.base ? type.base->Underlying().kind : SdaiType::Kind::kString;
  if (members != SdaiType::Kind::kInteger && members != SdaiType::Kind::kAggregate) return false;
  return std::ranges::any_of(
      value.AsAggregate(), [&](SdaiPrimitiveH member) { return HoldsFraction(member, type.base); });
}

// Few files have more instances than their size over this.
constexpr std::uint64_t kShortInstance = 40;

// Finds instances by their numbers, in memory that depends on the file's size and not on them.
class InstancesByNumber {
 public:
  InstancesByNumber(const SdaiModel& model, std::uint64_t file_size)
      : model_(model), dense_limit_(static_cast<std::int64_t>(file_size / sizeof(Index) / 2)) {
    dense_.reserve(file_size / kShortInstance);
  }

  SdaiAppInstance* Find(std::int64_t number) const {
    if (number < std::ssize(dense_))
      return dense_[number] == kNone ? nullptr : model_.Instances()[dense_[number]];
    const auto found = sparse_.find(number);
    return found == sparse_.end() ? nullptr : model_.Instances()[found->second];
  }

  void Add(const SdaiAppInstance& instance) {
    const std::int64_t number = instance.GetInstanceId();
    if (number >= dense_limit_) {
      sparse_.emplace_hint(sparse_.end(), number, instance.Index());
      return;
    }
    if (number >= std::ssize(dense_)) dense_.resize(number + 1, kNone);
    dense_[number] = instance.Index();
  }

 private:
  using Index = std::uint32_t;
  static constexpr Index kNone = std::numeric_limits<Index>::max();

  const SdaiModel& model_;
  std::int64_t dense_limit_;
  std::vector<Index> dense_;
  std::map<std::int64_t, Index> sparse_;
};

class DataReader {
  // Between two questions to the progress: about as much work as a piece of the file.
  static constexpr size_t kInstancesBetweenAsks = 16384;

 public:
  DataReader(Part21Lexer& lexer, SdaiModel& model, std::optional<StepEdition> edition)
      : lexer_(lexer),
        model_(model),
        parameters_(lexer, model.Store()),
        instances_(model, lexer.FileSize()),
        derived_(edition) {}

  std::vector<Part21Warning> Run() {
    model_.Reserve(lexer_.FileSize() / kShortInstance);
    // What follows the last keyword is not ours to judge: signatures, padding, mail footers.
    while (!lexer_.At("END-ISO-10303-21")) ReadSection();
    ResolveAllReferences();
    return warnings_.Take();
  }

 private:
  void ResolveAllReferences() {
    const std::span<SdaiAppInstance* const> instances = model_.Instances();
    for (size_t i = 0; i < instances.size(); ++i) {
      if (i % kInstancesBetweenAsks == 0) lexer_.AskToGoOn(1);
      ResolveReferences(*instances[i]);
    }
  }

  // One record of a complex instance: where its name ends in names_, and its values end.
  struct Record {
    size_t name_end;
    size_t values_end;
  };

  void ReadSection() {
    if (!lexer_.Accept("DATA")) lexer_.FailExpecting("\"DATA\" or \"END-ISO-10303-21\"");
    if (lexer_.At('(')) parameters_.ReadList();
    lexer_.Expect(';');
    while (!open_scopes_.empty() || !lexer_.Accept("ENDSEC")) ReadStatement();
    lexer_.Expect(';');
  }

  // The instances in "#1=&SCOPE ... ENDSCOPE /#2/ A();" are read like any others.
  void ReadStatement() {
    if (!open_scopes_.empty() && lexer_.AcceptBeginning("ENDSCOPE")) {
      if (lexer_.Accept('/')) SkipExportList();
      ReadInstance(open_scopes_.back());
      open_scopes_.pop_back();
      return;
    }
    const std::int64_t number = parameters_.ReadInstanceNumber();
    lexer_.Expect('=');
    if (lexer_.Accept("&SCOPE")) return open_scopes_.push_back(number);
    ReadInstance(number);
  }

  void SkipExportList() {
    do {
      parameters_.ReadInstanceNumber();
    } while (lexer_.Accept(','));
    lexer_.Expect('/');
  }

  void ReadInstance(std::int64_t number) {
    if (instances_.Find(number)) lexer_.Fail(Concat("instance #", number, " is defined twice"));
    parameters_.Clear();
    SdaiAppInstance& instance = lexer_.Accept('(') ? ReadComplex(number) : ReadSimple(number);
    lexer_.Expect(';');
    instances_.Add(instance);
    if (parameters_.HasOverflow()) warnings_.Add(Flaw::kNumberOutOfRange, instance);
  }

  std::string_view EntityName() const {
    if (lexer_.Token() != Part21Token::kKeyword) lexer_.FailExpecting("an entity name");
    return lexer_.Text();
  }

  SdaiAppInstance& ReadSimple(std::int64_t number) {
    SdaiEntity& entity = model_.EntityOfFile(EntityName());
    lexer_.Advance();
    parameters_.ReadList();
    SdaiAppInstance& instance = *model_.AddInstance(entity, number);
    Fill(instance, 0, entity.Attributes().size(), parameters_.Values());
    return instance;
  }

  SdaiAppInstance& ReadComplex(std::int64_t number) {
    names_.clear();
    records_.clear();
    do {
      names_ += EntityName();
      lexer_.Advance();
      parameters_.ReadList();
      records_.push_back({names_.size(), parameters_.Values().size()});
      names_ += '+';
    } while (!lexer_.Accept(')'));

    SdaiAppInstance& instance = *model_.AddInstance(model_.EntityOfFile(names_), number);
    if (records_.size() != instance.Entity().Parts().size())
      warnings_.Add(Flaw::kIncompleteCombination, instance);
    size_t name_start = 0;
    size_t values_start = 0;
    for (const auto [name_end, values_end] : records_) {
      const SdaiEntity::Part& part = instance.Entity().PartNamed(
          std::string_view(names_).substr(name_start, name_end - name_start));
      Fill(instance, part.first, part.count,
           parameters_.Values().subspan(values_start, values_end - values_start));
      name_start = name_end + 1;
      values_start = values_end;
    }
    return instance;
  }

  // Gives the values to a run of attribute positions.
  void Fill(SdaiAppInstance& instance, size_t first, size_t count,
            std::span<const SdaiPrimitiveH> values) {
    const SdaiEntity& entity = instance.Entity();
    if (count == 1 && !entity.Attributes()[first]) {
      instance.Values()[first] = model_.Store().Aggregate(values);
      return warnings_.Add(Flaw::kUnknownEntity, instance, first);
    }
    if (values.size() != count) warnings_.Add(Flaw::kParameterCount, instance);

    const std::vector<bool>& derived = derived_.Of(entity);
    for (size_t i = 0; i < std::min(count, values.size()); ++i) {
      const size_t position = first + i;
      instance.Values()[position] = values[i];
      const auto flaw =
          FlawOf(instance.Values()[position], *entity.Attributes()[position], derived[position]);
      if (!flaw) continue;
      warnings_.Add(*flaw, instance, position);
      // "*" stands for a derived value only; where an item belongs, it is one that cannot be read.
      const bool asterisk_item =
          *flaw == Flaw::kMisplacedAsterisk && IsItemType(entity.Attributes()[position]->type);
      if (*flaw == Flaw::kUnknownEnumerationItem || *flaw == Flaw::kNoEnumerationItem ||
          asterisk_item)
        model_.Attached<UnknownEnumerationItems>().Add(instance, static_cast<int>(position),
                                                       values[i].AsEnumeration());
    }
  }

  // Unsets an enumeration item that the schema lacks, which would be taken for a valid one. A value
  // of another kind where an item belongs stays as it is, for a reader of its text, but is named
  // and known to be no item, lest it be taken for none.
  std::optional<Flaw> FlawOf(SdaiPrimitiveH& value, const SdaiAttr& attribute, bool derived) const {
    const bool asterisk = value.GetKind() == Kind::kDerived;
    if (derived != asterisk) return derived ? Flaw::kValueForDerived : Flaw::kMisplacedAsterisk;
    if (value.GetKind() == Kind::kUnset && !attribute.optional) return Flaw::kRequiredValueUnset;
    if (IsUnknownItem(value, attribute.type, *model_.Underlying_schema())) {
      value = SdaiPrimitiveH();
      return Flaw::kUnknownEnumerationItem;
    }
    if (IsNoItem(value, attribute.type)) return Flaw::kNoEnumerationItem;
    // Kept as it is, for a reader that says what it is, but no integer.
    if (HoldsFraction(value, attribute.type)) return Flaw::kNotWholeNumber;
    return std::nullopt;
  }

  void ResolveReferences(SdaiAppInstance& instance) {
    const std::span<SdaiPrimitiveH> values = instance.Values();
    for (size_t position = 0; position < values.size(); ++position)
      if (!Resolve(values[position])) warnings_.Add(Flaw::kMissingInstance, instance, position);
  }

  // False when it holds a reference to nothing, which becomes unset.
  bool Resolve(SdaiPrimitiveH& value) const {
    if (value.GetKind() == Kind::kReference) {
      const SdaiAppInstance* target = instances_.Find(SdaiStore::NumberOf(value));
      value = target ? SdaiStore::Instance(target) : SdaiPrimitiveH();
      return target != nullptr;
    }
    bool complete = true;
    for (SdaiPrimitiveH& member : SdaiStore::Within(value)) complete &= Resolve(member);
    return complete;
  }

  Part21Lexer& lexer_;
  SdaiModel& model_;
  Part21Parameters parameters_;
  InstancesByNumber instances_;
  DerivedPositions derived_;
  Part21Warnings warnings_;
  std::vector<std::int64_t> open_scopes_;

  // The complex instance at hand.
  std::string names_;
  std::vector<Record> records_;
};

}  // namespace

StepEdition ReadPart21Edition(std::string_view path) {
  Part21Lexer lexer(path, {});
  const std::vector<VRNUnicodeString> schemas = ReadHeaderSection(lexer).schemas;
  if (const std::optional<StepEdition> edition = RecogniseEdition(schemas)) return *edition;
  if (schemas.empty()) throw VRNError(Concat(path, ": the header names no schema."));
  throw VRNError(
      Concat(path, ": its schema, ", Joined(schemas), ", is none of AP203, AP214 and AP242."));
}

Part21ReadResult ReadPart21(SdaiModel& model, std::string_view path,
                            const Part21Progress& progress) {
  if (model.InstanceCount() > 0)
    throw VRNError(Concat(path, " cannot be read into a model that is not empty."));
  Part21Lexer lexer(path, progress);
  HeaderSection section = ReadHeaderSection(lexer);
  return {std::move(section.header),
          DataReader(lexer, model, RecogniseEdition(section.schemas)).Run()};
}

}  // namespace pelorin
