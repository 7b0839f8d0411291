// What a dictionary keeps of an EXPRESS schema. All names are in upper case.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelorin::express {

// Any fault of a long form or a recipe; what() says where and why.
class CompileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Names = std::vector<std::string>;

// An open upper bound; both bounds of an aggregate that is declared without any.
constexpr int kUnbounded = -1;

struct Aggregation {
  enum class Kind { kList, kSet, kBag, kArray };

  Kind kind = Kind::kList;
  int lower = kUnbounded;
  int upper = kUnbounded;
  bool unique = false;
  bool optional = false;
};

// A base type inside any number of aggregates.
struct Type {
  enum class Kind { kSimple, kNamed, kEnumeration, kSelect };

  std::vector<Aggregation> aggregations;  // outermost first
  Kind kind = Kind::kNamed;
  std::string name;  // of a named type; of a simple type, the word that records have for it
  Names items;       // of an enumeration or a select
};

// An attribute as a rule or an inverse names it: the entity is where the search for it starts.
struct AttributePath {
  std::string entity;
  std::string attribute;
};

struct Attribute {
  enum class Kind { kExplicit, kDerived, kInverse };

  Kind kind = Kind::kExplicit;
  std::string name;
  std::string stored_name;
  Type type;
  bool optional = false;
  bool redeclares = false;
  std::string inverts;  // an attribute of the entity that is an inverse attribute's base type
};

struct UniquenessRule {
  std::string label;
  std::vector<AttributePath> attributes;
};

struct Entity {
  bool abstract = false;
  Names supertypes;
  std::vector<Attribute> attributes;  // explicit, then derived, then inverse
  std::vector<UniquenessRule> rules;
};

struct Schema {
  std::map<std::string, Type> types;
  std::map<std::string, Entity> entities;

  bool Declares(const std::string& name) const;
  // The accessors throw a CompileError for what is not declared.
  Type& TypeNamed(const std::string& name);
  Entity& EntityNamed(const std::string& name);
  const Entity& EntityNamed(const std::string& name) const;
  // An attribute that the entity declares itself.
  Attribute& AttributeAt(const AttributePath& path);
  // Direct and indirect supertypes.
  std::set<std::string> AncestorsOf(const std::string& entity) const;
};

// A schema, and the order in which its declarations are turned into records.
struct Dictionary {
  std::string name;
  Schema schema;
  Names type_list;
  Names entity_list;
  std::vector<Names> complex_types;  // each by the simple types that it combines
};

// The orders of names that dictionaries use. They differ in where "_" stands.
enum class Collation { kUnderscoreFirst, kUnderscoreAfterDigits, kUnderscoreLast };

bool Precedes(Collation collation, const std::string& a, const std::string& b);
Names Sorted(Collation collation, Names names);

}  // namespace pelorin::express
