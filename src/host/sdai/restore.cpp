// Builds a dictionary from its two tables of records. "Entity(PRODUCT,...)" declares an object,
// known from then on by its place in the table; "#10.Supertypes(#4)" gives it a property.
#include <algorithm>
#include <array>
#include <span>

#include "host/base/errors.h"
#include "host/base/text.h"
#include "host/sdai/dictionary.h"
#include "host/sdai/dictionary_repository.h"
#include "host/sdai/published_schemas.h"

namespace pelorin {
namespace {

using Kind = SdaiType::Kind;

// Compares the whole word, so "RealType(8)" is found but "RealType" is not. Null tells TypeNamed
// to read the word as a reference instead. The array is static, so all schemas can point to its
// elements.
const SdaiType* SimpleType(std::string_view word) {
  static const std::array<SdaiType, 6> kSimpleTypes = {{{Kind::kInteger, "IntegerType"},
                                                        {Kind::kReal, "RealType(8)"},
                                                        {Kind::kString, "StringType"},
                                                        {Kind::kBoolean, "BooleanType"},
                                                        {Kind::kLogical, "LogicalType"},
                                                        {Kind::kBinary, "BinaryType"}}};
  const auto found = std::ranges::find(kSimpleTypes, word, &SdaiType::name);
  return found == kSimpleTypes.end() ? nullptr : &*found;
}

// What one declaration record stands for.
struct Object {
  enum class Role { kSchema, kEntity, kComplexEntity, kType, kExplicit, kDerived, kInverse, kRule };

  Role role;
  // Empty for a type. Otherwise a view of the record's text.
  std::string_view name;
  // Null for an explicit attribute until its ExplAttrInfos record is read.
  const SdaiType* type = nullptr;  // that it is, or that the attribute has
  // Null for everything but a simple entity, complex ones included.
  SdaiEntityDeclaration* entity = nullptr;
  bool optional = false;
};
using Role = Object::Role;

// Works in two passes, declarations before properties, so a property may refer to any object.
// Declare fills objects_, Connect links them, and attributes wait in attributes_ until both passes
// are done. An object serves for one Run, since nothing is reset.
class Restorer {
 public:
  std::shared_ptr<SdaiSchema> Run(std::span<const char* const> declarations,
                                  std::span<const char* const> properties) {
    objects_.reserve(declarations.size());
    ForEach("declaration", declarations, &Restorer::Declare);
    // Declare refuses a first record that isn't the schema, so only an empty table gets here
    // without one.
    if (!schema_) throw VRNError("A schema dictionary has no records.");
    ForEach("property", properties, &Restorer::Connect);
    // Must follow the whole second pass: an entity's Attributes record may come before the
    // ExplAttrInfos records that give those attributes their types.
    for (const auto& [entity, attribute] : attributes_) AddAttribute(*entity, *attribute);
    return schema_;
  }

 private:
  void ForEach(std::string_view table, std::span<const char* const> records,
               void (Restorer::*take)()) {
    table_ = table;
    number_ = 0;
    for (const char* record : records) {
      // Records count from 1, as references do, so the number in an error message to do with
      // declarations matches "#1", "#2" and so on.
      ++number_;
      // A null record is read as empty text, which both passes reject with an ordinary error.
      record_ = record ? record : "";
      (this->*take)();
    }
  }

  [[noreturn]] void Fail(std::string_view reason) const {
    throw VRNError(Concat("Schema dictionary ", schema_ ? schema_->Name() : "without a name", ": ",
                          table_, " record ", number_, ", \"", record_, "\", ", reason, '.'));
  }

  // Splits "Kind(a,b)" into the arguments and the kind, which is the result.
  std::string_view Parse(std::string_view text) {
    const size_t open = text.find('(');
    if (open == std::string_view::npos || !text.ends_with(')')) Fail("has no argument list");
    // The arguments replace those of the record before, so whatever must last has to be copied out
    // before the next Parse.
    arguments_.clear();
    // Each argument ends at the next comma or at the closing parenthesis, the last character.
    // "A(b,c)" gives "b" from 2 to 3 and "c" from 4 to 5, and then start is 6, the size, which
    // ends the loop. Only that last parenthesis is cut off, so "RealType(8)" survives as a final
    // argument.
    for (size_t start = open + 1; start < text.size();) {
      const size_t end = std::min(text.find(',', start), text.size() - 1);
      // Catches "A()" and "A(b,)" as well as two commas in a row.
      if (end == start) Fail("has an empty argument");
      arguments_.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return text.substr(0, open);
  }

  void ExpectArguments(size_t count) const {
    if (arguments_.size() != count) Fail(Concat("must have ", count, " argument(s)"));
  }

  // Whether the argument is the first of the two words that it may be.
  bool Flag(size_t index, std::string_view yes, std::string_view no) const {
    if (arguments_[index] != yes && arguments_[index] != no)
      Fail(Concat("has ", arguments_[index], " where ", yes, " or ", no, " belongs"));
    return arguments_[index] == yes;
  }

  Object& Referenced(std::string_view reference, std::initializer_list<Role> roles) {
    // Text without "#" or without a valid number becomes 0, which the range check rejects together
    // with real numbers out of range.
    const long long number =
        reference.starts_with('#') ? ParseInteger(reference.substr(1)).value_or(0) : 0;
    // During the first pass objects_ holds only the earlier records, so a declaration can't refer
    // to itself or to a later one.
    if (number < 1 || number > std::ssize(objects_))
      Fail(Concat("names ", reference, ", which is not declared before it"));
    // Every declaration adds exactly one object, so "#10" is at index 9.
    Object& object = objects_[number - 1];
    if (std::ranges::find(roles, object.role) == roles.end())
      Fail(Concat("names ", reference, ", which is of the wrong kind"));
    return object;
  }

  const SdaiType* TypeNamed(std::string_view argument) {
    // An entity can serve as a type too, because DeclareEntity adds a type for it; a complex
    // entity has none and is refused.
    const SdaiType* simple = argument.starts_with('#') ? nullptr : SimpleType(argument);
    return simple ? simple : Referenced(argument, {Role::kType, Role::kEntity}).type;
  }

  void Declare() {
    const std::string_view kind = Parse(record_);
    // Holds both ways: the first record must be the schema, and no later one may be. The code
    // after this can therefore use schema_ for every other kind.
    if ((kind == "Schema") != objects_.empty()) Fail("is out of place: the schema comes first");
    if (kind == "Entity") return DeclareEntity();
    // The type is built before its object is added, so its arguments are looked up among earlier
    // objects.
    if (kind.ends_with("Type"))
      return objects_.push_back({Role::kType, {}, &schema_->AddType(DeclaredType(kind))});

    ExpectArguments(1);
    objects_.push_back({NamedRole(kind), arguments_[0]});
    // Only the first record finds schema_ null, so its argument names the schema.
    if (!schema_) schema_ = std::make_shared<SdaiSchema>(arguments_[0]);
  }

  Role NamedRole(std::string_view kind) const {
    if (kind == "ExplicitAttr") return Role::kExplicit;
    if (kind == "DerivedAttr") return Role::kDerived;
    if (kind == "InverseAttr") return Role::kInverse;
    if (kind == "UniquenessRule") return Role::kRule;
    if (kind == "Schema") return Role::kSchema;
    Fail("is of no known kind");
  }

  // A model builds any combination of simple entities on demand, so complex ones are not kept.
  void DeclareEntity() {
    ExpectArguments(4);
    // Called for its check alone; the schema doesn't keep the answer.
    Flag(1, "INSTANTIABLE", "ABSTRACT");
    const std::string_view name = arguments_[0];
    // The object still takes its place in the table, or every later reference would be off by one.
    if (Flag(2, "COMPLEX", "SIMPLE")) return objects_.push_back({Role::kComplexEntity, name});
    if (schema_->Entity(name)) Fail("declares an entity for the second time");
    objects_.push_back(
        {Role::kEntity, name, &schema_->AddType({Kind::kEntity, name}), &schema_->AddEntity(name)});
  }

  SdaiType DeclaredType(std::string_view kind) {
    if (kind == "EnumerationType") return {.kind = Kind::kEnumeration, .items = arguments_};
    if (kind == "SelectType") {
      SdaiType select{Kind::kSelect};
      select.choices.reserve(arguments_.size());
      for (const std::string_view item : arguments_) select.choices.push_back(TypeNamed(item));
      return select;
    }
    if (kind == "DefinedType") {
      ExpectArguments(2);
      return {Kind::kDefined, arguments_[0], TypeNamed(arguments_[1])};
    }
    if (kind != "SetType" && kind != "ListType" && kind != "ArrayType") Fail("is of no known kind");
    // The first argument is the member type and the next two are the bounds. All three kinds end
    // up as the same kAggregate, which keeps only the member type.
    ExpectArguments(kind == "SetType" ? 3 : kind == "ListType" ? 4 : 5);
    // Bounds are not enforced: one dictionary gives the three angles of YPR_ROTATION two places.
    if (!ParseInteger(arguments_[1]) || !ParseInteger(arguments_[2])) Fail("has no valid bounds");
    return {.kind = Kind::kAggregate, .base = TypeNamed(arguments_[0])};
  }

  void Connect() {
    // Splits at the first dot: "#10.Supertypes(#4)" gives the owner "#10" and leaves
    // "Supertypes(#4)" for Parse.
    const size_t dot = record_.find('.');
    if (dot == std::string_view::npos) Fail("has no owner");
    const std::string_view owner = record_.substr(0, dot);
    const std::string_view kind = Parse(record_.substr(dot + 1));

    if (kind == "Supertypes") {
      SetSupertypes(Referenced(owner, {Role::kEntity, Role::kComplexEntity}).entity);
    } else if (kind == "Attributes") {
      SdaiEntityDeclaration* entity = Referenced(owner, {Role::kEntity}).entity;
      for (const std::string_view attribute : arguments_) {
        // Pointing into objects_ is sound because this pass adds no objects. The pairs keep the
        // order of the records, which becomes the order of the entity's attributes.
        attributes_.emplace_back(
            entity, &Referenced(attribute, {Role::kExplicit, Role::kDerived, Role::kInverse}));
      }
    } else if (kind == "ExplAttrInfos") {
      ExpectArguments(2);
      Object& attribute = Referenced(owner, {Role::kExplicit});
      attribute.type = TypeNamed(arguments_[0]);
      attribute.optional = Flag(1, "OPT", "REQ");
    } else {
      CheckUnusedProperty(owner, kind);
    }
  }

  void SetSupertypes(SdaiEntityDeclaration* entity) {
    for (const std::string_view argument : arguments_) {
      const SdaiEntityDeclaration* supertype = Referenced(argument, {Role::kEntity}).entity;
      // A complex entity has no declaration to extend, but its references have been checked by
      // now.
      if (!entity) continue;
      // Tested before the link is made, so the supertypes never form a loop. If B is a supertype
      // of A, a record that makes A a supertype of B finds B in A's lineage and fails.
      if (std::ranges::count(supertype->Lineage(), entity) > 0)
        Fail("makes an entity its own supertype");
      entity->supertypes.push_back(supertype);
    }
  }

  // These repeat what other records say, or state rules that the runtime doesn't check.
  void CheckUnusedProperty(std::string_view owner, std::string_view kind) {
    // Referenced is called here only for the errors it raises.
    const auto check = [&](std::initializer_list<Role> owners, std::initializer_list<Role> roles) {
      Referenced(owner, owners);
      for (const std::string_view argument : arguments_) Referenced(argument, roles);
    };
    // Checks the owner and the number of arguments, but not what the arguments say.
    const auto check_fixed = [&](Role role, size_t count) {
      Referenced(owner, {role});
      ExpectArguments(count);
    };
    if (kind == "Composition") return check({Role::kEntity, Role::kComplexEntity}, {Role::kEntity});
    if (kind == "Entities") return check({Role::kSchema}, {Role::kEntity, Role::kComplexEntity});
    if (kind == "DefTypes") return check({Role::kSchema}, {Role::kType});
    if (kind == "Uniqueness_rules") return check({Role::kEntity}, {Role::kRule});
    if (kind == "UniqRuleInfos") return check({Role::kRule}, {Role::kExplicit});
    if (kind == "DerivAttrInfos") return check_fixed(Role::kDerived, 1);
    if (kind == "InvAttrInfos") return check_fixed(Role::kInverse, 6);
    if (kind == "SchemaVersionRelease") return check_fixed(Role::kSchema, 2);
    Fail("is of no known kind");
  }

  void AddAttribute(SdaiEntityDeclaration& entity, const Object& attribute) const {
    // Only the name is kept; DerivedPositions later works out which inherited attribute it means.
    // Inverse attributes add nothing to the entity.
    if (attribute.role == Role::kDerived) entity.derived_attributes.push_back(attribute.name);
    if (attribute.role != Role::kExplicit) return;
    if (!attribute.type) {
      // Doesn't use Fail, which would blame the last property record read.
      throw VRNError(Concat("Schema dictionary ", schema_->Name(), ": no record gives the type of ",
                            entity.name, '.', attribute.name, '.'));
    }
    entity.attributes.push_back({attribute.name, attribute.type, attribute.optional});
  }

  std::shared_ptr<SdaiSchema> schema_;
  std::vector<Object> objects_;
  // In the order in which the Attributes records list them.
  std::vector<std::pair<SdaiEntityDeclaration*, const Object*>> attributes_;

  // The record at hand.
  std::string_view table_;
  size_t number_ = 0;
  std::string_view record_;
  // Views into record_, valid until the next Parse.
  std::vector<std::string_view> arguments_;
};

// A null table or a negative count gives an empty span. Run rejects that for declarations but
// accepts it for properties.
std::span<const char* const> Table(const char* const* records, std::int32_t count) {
  return {records, records ? static_cast<size_t>(std::max(count, 0)) : 0};
}

}  // namespace

void VRNSdaiSchemaRestore::Restore(SdaiDictionaryRepo& repository, std::int32_t declaration_count,
                                   const char* const* declarations, std::int32_t property_count,
                                   const char* const* properties, std::int32_t /*format_version*/,
                                   std::int32_t /*format_release*/) {
  const std::shared_ptr<SdaiSchema> schema =
      Restorer().Run(Table(declarations, declaration_count), Table(properties, property_count));
  // Comes after Run, which has added the attributes that are to be reordered, and before the
  // schema is entered. If either step throws, the repository is left as it was.
  AmendToPublishedSchema(*schema);
  repository.entries_[std::string(schema->Name())].schema = schema;
}

}  // namespace pelorin
