/*
 * Converts a caller's value into a stored primitive, steered by the declared type of one
 * attribute. Coerce is the hub: it sends stored primitives to Copy, which unpacks them and calls
 * it again, values for a select to IntoSelect, which settles the type name, and the rest to
 * Untyped, which picks the From overload for the content. List members come back to Coerce through
 * ListWriter, so nested lists take the same path. Whatever does not fit ends in Refuse, which
 * throws.
 */
#include "host/sdai/coercion.h"

#include <algorithm>
#include <cmath>

#include "host/base/errors.h"
#include "host/sdai/model.h"
#include "host/sdai/store.h"

namespace pelorin {
namespace {

using Kind = SdaiType::Kind;
using Stored = SdaiPrimitiveH::Kind;

bool Is(const SdaiType* type, Kind kind) { return type && type->kind == kind; }
bool IsTruth(const SdaiType* type) { return Is(type, Kind::kBoolean) || Is(type, Kind::kLogical); }

template <class T>
bool Holds(const SdaiValue& value) {
  return std::holds_alternative<T>(value.Get());
}

// Whether a value of this sort plainly means the type.
bool Suits(const SdaiValue& value, const SdaiType& type) {
  // An integer also suits a real, as From widens it. A select with both an integer and a real type
  // is therefore ambiguous for 5, but not for 5.0.
  if (Holds<std::int64_t>(value)) return type.kind == Kind::kInteger || type.kind == Kind::kReal;
  if (Holds<double>(value)) return type.kind == Kind::kReal;
  if (Holds<SdaiLogical>(value)) return IsTruth(&type);
  if (Holds<std::string_view>(value)) return type.kind == Kind::kString;
  if (Holds<SdaiEnum>(value)) return type.kind == Kind::kEnumeration;
  // Only lists get this far, for Coerce keeps instances, unset values and stored primitives away
  // from this test.
  return type.kind == Kind::kAggregate;
}

void CollectSuitable(const SdaiValue& value, const SdaiType& select,
                     std::vector<std::string_view>& names) {
  for (const SdaiType* choice : select.choices) {
    const SdaiType& type = choice->Underlying();
    // The choices of a nested select count as the outer one's own; the nested select's name is
    // never collected, as no value suits a select itself.
    if (type.kind == Kind::kSelect) CollectSuitable(value, type, names);
    // A type reached by two paths is listed once, or IntoSelect would take it for two candidates.
    if (Suits(value, type) && std::ranges::count(names, choice->name) == 0)
      names.push_back(choice->name);
  }
}

}  // namespace

// Receives the members that a list's `write` function hands over, and coerces each to the member
// type before appending it. It refers to the coercion, so it must not outlive it.
class SdaiCoercion::ListWriter final : public SdaiListWriter {
 public:
  ListWriter(const SdaiCoercion& coercion, const SdaiType* member_type, size_t size)
      : coercion_(coercion),
        member_type_(member_type),
        list_(coercion.store_.EmptyAggregate(size)) {}

  void Add(const SdaiValue& member) override {
    const SdaiPrimitiveH stored = coercion_.Coerce(member, member_type_);
    // An unset member is dropped, not kept as a gap: 1, unset, 2 becomes a list of two.
    if (stored.IsSet()) coercion_.store_.Append(list_, stored);
  }
  SdaiPrimitiveH List() const { return list_; }

 private:
  const SdaiCoercion& coercion_;
  const SdaiType* member_type_;
  SdaiPrimitiveH list_;
};

// Entity and attribute are held by reference and must outlive this object.
SdaiCoercion::SdaiCoercion(const SdaiEntity& entity, const SdaiAttr& attribute)
    : entity_(entity), attribute_(attribute), store_(entity.Model()->Store()) {}

SdaiPrimitiveH SdaiCoercion::Member(const SdaiValue& value) const {
  const SdaiType& aggregate = attribute_.type->Underlying();
  if (aggregate.kind != Kind::kAggregate) Refuse("several values");
  return Coerce(value, aggregate.base);
}

SdaiPrimitiveH SdaiCoercion::Coerce(const SdaiValue& value, const SdaiType* declared) const {
  if (const auto* stored = std::get_if<SdaiPrimitiveH>(&value.Get()))
    return Copy(*stored, value.TypeName(), declared);
  // An instance or an unset value enters a select without a type name; other content is wrapped
  // together with one.
  const bool needs_type_name = declared && declared->Underlying().kind == Kind::kSelect &&
                               !Holds<const SdaiAppInstance*>(value) &&
                               !Holds<std::monostate>(value);
  return needs_type_name ? IntoSelect(value, declared->Underlying()) : Untyped(value, declared);
}

// The value may be another model's, so nothing is shared with it.
SdaiPrimitiveH SdaiCoercion::Copy(SdaiPrimitiveH stored, std::string_view type_name,
                                  const SdaiType* declared) const {
  // A name given by the caller wins over the one the stored value carries.
  if (type_name.empty()) type_name = stored.SelectTypeName();
  // Going back through Coerce checks the copy against the target's type, which may differ from the
  // type it was stored under.
  const auto as = [&](const SdaiValue& value) { return Coerce(Typed(type_name, value), declared); };
  const SdaiPrimitiveH value = stored.getValue();
  switch (value.GetKind()) {
    case Stored::kReal:
      return as(value.AsReal());
    case Stored::kInteger:
    case Stored::kLongInteger:
      return as(SdaiStore::NumberOf(value));
    case Stored::kLogical:
      return as(value.AsLogical());
    case Stored::kString:
    case Stored::kBinary:
      return as(SdaiStore::TextOf(value));
    case Stored::kEnumeration:
      return as(SdaiEnum(value.AsEnumeration()));
    case Stored::kAggregate:
      return as(value.AsAggregate());
    // The remaining kinds are read as an instance, which From refuses if it belongs to another
    // model.
    default:
      return as(value.AsInstance());
  }
}

SdaiPrimitiveH SdaiCoercion::IntoSelect(const SdaiValue& value, const SdaiType& select) const {
  std::string_view type_name = value.TypeName();
  if (type_name.empty()) {
    std::vector<std::string_view> suitable;
    CollectSuitable(value, select, suitable);
    // No candidate and several are refused alike. Between one real and one string type, 25.4 can
    // only mean the real; between two real types the caller has to name one.
    if (suitable.size() != 1) Refuse("this value without the name of its type");
    type_name = suitable.front();
  }
  const SdaiType* type = entity_.Model()->Underlying_schema()->Type(type_name);
  // The content is checked against the named type, not the select: the integer 25 under a real
  // type is stored as 25.0.
  return store_.Select(type_name, Untyped(value, type));
}

SdaiPrimitiveH SdaiCoercion::Untyped(const SdaiValue& value, const SdaiType* declared) const {
  const SdaiType* type = declared ? &declared->Underlying() : nullptr;
  return std::visit(
      [&]<class Content>(const Content& content) {
        // Coerce has already diverted stored primitives to Copy; naming them here lets the visitor
        // cover that alternative too.
        if constexpr (std::same_as<Content, std::monostate> ||
                      std::same_as<Content, SdaiPrimitiveH>) {
          return SdaiPrimitiveH();
        } else {
          return From(content, type);
        }
      },
      value.Get());
}

SdaiPrimitiveH SdaiCoercion::From(const SdaiAppInstance* instance, const SdaiType* type) const {
  if (!instance) return {};
  if (type && type->kind != Kind::kEntity && type->kind != Kind::kSelect) Refuse("an instance");
  if (instance->Model() != entity_.Model()) Refuse("an instance of another model");
  return SdaiStore::Instance(instance);
}

SdaiPrimitiveH SdaiCoercion::From(std::int64_t integer, const SdaiType* type) const {
  if (!type || type->kind == Kind::kInteger) return store_.Integer(integer);
  if (type->kind == Kind::kReal) return SdaiStore::Real(static_cast<double>(integer));
  // The number is a position counted from zero: among three items 1 picks the second, and 3 is
  // refused.
  if (type->kind == Kind::kEnumeration && integer >= 0 && integer < std::ssize(type->items))
    return store_.Text(Stored::kEnumeration, type->items[integer]);
  // The cast takes 0 and 1 in SdaiLogical's own numbering, so renumbering that enumeration would
  // change what they store.
  if (IsTruth(type) && (integer == 0 || integer == 1))
    return From(static_cast<SdaiLogical>(integer), type);
  Refuse(Concat("the number ", integer));
}

SdaiPrimitiveH SdaiCoercion::From(double real, const SdaiType* type) const {
  if (!type || type->kind == Kind::kReal) return SdaiStore::Real(real);
  constexpr double kIntegerLimit = 0x1p63;
  // Only whole numbers pass: 3.0 becomes 3, and 3.5 is refused. NaN fails the first comparison, as
  // it equals nothing, and infinity fails the limit. The limit itself is excluded because 2 to the
  // 63rd does not fit a signed 64-bit integer, and casting it would be undefined.
  if (type->kind != Kind::kInteger || real != std::trunc(real) || std::abs(real) >= kIntegerLimit)
    Refuse(Concat("the number ", real));
  return store_.Integer(static_cast<std::int64_t>(real));
}

SdaiPrimitiveH SdaiCoercion::From(SdaiLogical logical, const SdaiType* type) const {
  if (type && !IsTruth(type)) Refuse("a truth value");
  if (logical == SdaiLogical::kUnknown && Is(type, Kind::kBoolean)) Refuse("\"unknown\"");
  return SdaiStore::Logical(logical);
}

SdaiPrimitiveH SdaiCoercion::From(std::string_view text, const SdaiType* type) const {
  if (!type || type->kind == Kind::kString) return store_.Text(Stored::kString, text);
  // A plain text may name an enumeration item; the other overload checks it against the items.
  if (type->kind == Kind::kEnumeration) return From(SdaiEnum(text), type);
  // Binary text must consist of upper-case hexadecimal digits: "0A" is taken, "0a" is not.
  if (type->kind != Kind::kBinary || text.find_first_not_of("0123456789ABCDEF") != text.npos)
    Refuse("a text");
  return store_.Text(Stored::kBinary, text);
}

SdaiPrimitiveH SdaiCoercion::From(const SdaiEnum& item, const SdaiType* type) const {
  if (const int* position = std::get_if<int>(&item.item)) {
    // A position means nothing without a list of items, so it is refused even for a null type,
    // under which a name would be stored unchecked.
    if (!Is(type, Kind::kEnumeration)) Refuse("an enumeration item");
    return From(std::int64_t{*position}, type);
  }
  const std::string_view name = std::get<std::string_view>(item.item);
  if (type && std::ranges::find(type->items, name) == type->items.end())
    Refuse(Concat("the item ", name));
  return store_.Text(Stored::kEnumeration, name);
}

SdaiPrimitiveH SdaiCoercion::From(const SdaiValue::List& list, const SdaiType* type) const {
  if (type && type->kind != Kind::kAggregate) Refuse("a list");
  ListWriter writer(*this, type ? type->base : nullptr, list.size);
  // The list pushes its members into the writer, and a member that is refused throws out of the
  // whole conversion.
  list.write(list, writer);
  return writer.List();
}

void SdaiCoercion::Refuse(std::string_view what) const {
  throw VRNError(Concat(entity_.Name(), '.', attribute_.name, " of schema ",
                        entity_.Model()->SchemaName(), " cannot hold ", what, '.'));
}

}  // namespace pelorin
