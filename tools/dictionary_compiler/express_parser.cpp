/*
 * Turns the text of an EXPRESS schema into a Schema of entities and types, in one pass without
 * going back. ParseLongForm loops over the declarations; AcceptDeclaration takes entities and
 * types, and SkipAlgorithm passes over functions, procedures and rules. Each function consumes
 * exactly its own construct from the shared scanner, so the next one starts at the right word.
 * Expressions are skipped by counting brackets and never evaluated.
 */
#include "dictionary_compiler/express_parser.h"

#include <optional>

namespace pelorin::express {
namespace {

const std::map<std::string_view, std::string_view> kSimpleTypeWords = {
    {"INTEGER", "IntegerType"}, {"REAL", "RealType(8)"},    {"NUMBER", "RealType(8)"},
    {"STRING", "StringType"},   {"BOOLEAN", "BooleanType"}, {"LOGICAL", "LogicalType"},
    {"BINARY", "BinaryType"}};

const std::map<std::string_view, Aggregation::Kind> kAggregationKinds = {
    {"LIST", Aggregation::Kind::kList},
    {"SET", Aggregation::Kind::kSet},
    {"BAG", Aggregation::Kind::kBag},
    {"ARRAY", Aggregation::Kind::kArray}};

// The scanner moves on only when a keyword matches, so after an empty result the caller can try
// something else at the same place.
template <class Value>
std::optional<Value> AcceptKeyword(Scanner& scanner,
                                   const std::map<std::string_view, Value>& keywords) {
  for (const auto& [keyword, value] : keywords) {
    if (scanner.Accept(keyword)) return value;
  }
  return std::nullopt;
}

// Consumes up to and including the terminator that stands outside any brackets.
void SkipExpression(Scanner& scanner, std::string_view terminator) {
  // The terminator is tried only at depth 0. For "f(2))" with terminator ")", the first closing
  // bracket brings the depth from 1 back to 0 and is skipped; the second one ends the loop.
  for (int depth = 0; depth > 0 || !scanner.Accept(terminator); scanner.Skip()) {
    depth += scanner.AtAny({"(", "["}) - scanner.AtAny({")", "]"});
  }
}

// Nothing for a bound that is not a plain number.
std::optional<int> ParseBound(Scanner& scanner, std::string_view terminator) {
  if (scanner.AtDigits()) {
    const int bound = scanner.Integer();
    // A number may be just the beginning of an expression, as in "2 + n". Then the terminator does
    // not follow, the rest is skipped and the bound counts as not plain.
    if (scanner.Accept(terminator)) return bound;
  }
  SkipExpression(scanner, terminator);
  return std::nullopt;
}

// A bound that depends on the instance is left open, except that an array has no open bounds.
Aggregation ParseAggregation(Scanner& scanner, Aggregation::Kind kind) {
  Aggregation aggregation{.kind = kind};
  if (scanner.Accept("[")) {
    const bool is_array = kind == Aggregation::Kind::kArray;
    // "[1:?]" gives a lower bound of 1 and, for a list, the upper bound kUnbounded. For an array,
    // an upper bound that is no number becomes 0.
    aggregation.lower = ParseBound(scanner, ":").value_or(0);
    aggregation.upper = ParseBound(scanner, "]").value_or(is_array ? 0 : kUnbounded);
  }
  scanner.Expect("OF");
  aggregation.optional = scanner.Accept("OPTIONAL");
  aggregation.unique = scanner.Accept("UNIQUE");
  return aggregation;
}

Names ParseParenthesizedNames(Scanner& scanner) {
  scanner.Expect("(");
  Names names = scanner.NameList();
  scanner.Expect(")");
  return names;
}

// SELECT and ENUMERATION are accepted only here, directly after the "=" of a TYPE; attributes go
// to ParseType and can use such a type only by its name.
Type ParseUnderlyingType(Scanner& scanner) {
  if (scanner.Accept("SELECT")) {
    return {.kind = Type::Kind::kSelect, .items = ParseParenthesizedNames(scanner)};
  }
  if (scanner.Accept("ENUMERATION")) {
    scanner.Expect("OF");
    return {.kind = Type::Kind::kEnumeration, .items = ParseParenthesizedNames(scanner)};
  }
  return ParseType(scanner);
}

// "name", or "SELF\supertype.name". The entity is empty for the first.
AttributePath ParseAttributeName(Scanner& scanner) {
  AttributePath path;
  if (scanner.Accept("SELF")) {
    scanner.Expect("\\");
    path.entity = scanner.Name();
    scanner.Expect(".");
  }
  path.attribute = scanner.Name();
  return path;
}

std::vector<AttributePath> ParseAttributeNames(Scanner& scanner) {
  std::vector<AttributePath> paths = {ParseAttributeName(scanner)};
  while (scanner.Accept(",")) paths.push_back(ParseAttributeName(scanner));
  return paths;
}

// The word is looked at but not consumed, because ParseEntity needs it to decide which clause
// comes next.
bool AtEndOfClause(const Scanner& scanner) {
  return scanner.AtAny({"DERIVE", "INVERSE", "UNIQUE", "WHERE", "END_ENTITY"});
}

// What follows the names of one or more attributes, through the semicolon.
Attribute ParseAttributeDefinition(Scanner& scanner, Attribute::Kind kind) {
  scanner.Expect(":");
  Attribute attribute{.kind = kind, .optional = scanner.Accept("OPTIONAL")};
  attribute.type = ParseType(scanner);
  // The expression that computes a derived attribute is dropped; only its type is kept.
  if (kind == Attribute::Kind::kDerived) {
    scanner.SkipPast(";");
    return attribute;
  }
  // "SET OF y FOR z" has y as the type and z as the attribute that is inverted.
  if (kind == Attribute::Kind::kInverse) {
    scanner.Expect("FOR");
    attribute.inverts = scanner.Name();
  }
  scanner.Expect(";");
  return attribute;
}

// Several names can share one definition: "a, b : REAL;" is parsed once and gives two attributes
// that differ only in their names.
void ParseAttributes(Scanner& scanner, Attribute::Kind kind, Entity& entity) {
  while (!AtEndOfClause(scanner)) {
    const std::vector<AttributePath> paths = ParseAttributeNames(scanner);
    Attribute attribute = ParseAttributeDefinition(scanner, kind);
    for (const AttributePath& path : paths) {
      attribute.name = attribute.stored_name = path.attribute;
      // The path names an entity only in the form with SELF, which marks a redeclaration.
      attribute.redeclares = !path.entity.empty();
      // An explicit redeclaration only narrows a type: the attribute stays the supertype's.
      if (attribute.redeclares && kind == Attribute::Kind::kExplicit) continue;
      entity.attributes.push_back(attribute);
    }
  }
}

void ParseUniquenessRules(Scanner& scanner, const std::string& entity_name, Entity& entity) {
  while (!AtEndOfClause(scanner)) {
    UniquenessRule& rule = entity.rules.emplace_back();
    rule.label = scanner.Name();
    scanner.Expect(":");
    rule.attributes = ParseAttributeNames(scanner);
    scanner.Expect(";");
    // A plain name gets the entity's own name, so each path in a rule is complete. In entity e,
    // the attributes "a, SELF\base.b" become e.a and base.b.
    for (AttributePath& path : rule.attributes) {
      if (path.entity.empty()) path.entity = entity_name;
    }
  }
}

// The clauses are tried in one fixed order, each of them optional. A WHERE clause is left unread,
// and the caller skips it on its way to END_ENTITY.
Entity ParseEntity(Scanner& scanner, const std::string& name) {
  Entity entity{.abstract = scanner.Accept("ABSTRACT")};
  // OF is tested separately because "ABSTRACT SUPERTYPE" may stand without a list of subtypes.
  // Where there is a list it is skipped, so the hierarchy is recorded only from the subtype's
  // side.
  if (scanner.Accept("SUPERTYPE") && scanner.Accept("OF")) {
    scanner.Expect("(");
    SkipExpression(scanner, ")");
  }
  if (scanner.Accept("SUBTYPE")) {
    scanner.Expect("OF");
    entity.supertypes = ParseParenthesizedNames(scanner);
  }
  scanner.Expect(";");
  ParseAttributes(scanner, Attribute::Kind::kExplicit, entity);
  if (scanner.Accept("DERIVE")) ParseAttributes(scanner, Attribute::Kind::kDerived, entity);
  if (scanner.Accept("INVERSE")) ParseAttributes(scanner, Attribute::Kind::kInverse, entity);
  if (scanner.Accept("UNIQUE")) ParseUniquenessRules(scanner, name, entity);
  return entity;
}

// Functions and procedures may hold further ones.
void SkipAlgorithm(Scanner& scanner) {
  // Without this check the loop below would skip one arbitrary word and then complain about a
  // missing semicolon.
  if (!scanner.AtAny({"FUNCTION", "PROCEDURE", "RULE"})) scanner.FailExpecting("a declaration");
  int depth = 0;
  // The depth goes 1, 2, 1, 0 for a function that holds another one. The closing word is skipped
  // before the test, so the scanner then stands at the semicolon.
  do {
    depth += scanner.AtAny({"FUNCTION", "PROCEDURE", "RULE"});
    depth -= scanner.AtAny({"END_FUNCTION", "END_PROCEDURE", "END_RULE"});
    scanner.Skip();
  } while (depth > 0);
  scanner.Expect(";");
}

void SkipToEndOf(Scanner& scanner, const std::string& keyword) {
  scanner.SkipPast("END_" + keyword);
  scanner.Expect(";");
}

}  // namespace

Type ParseType(Scanner& scanner) {
  Type type;
  // Nested aggregations are listed from the outside in: "LIST OF SET OF REAL" gives a list, then a
  // set, with REAL as the type inside.
  while (const auto kind = AcceptKeyword(scanner, kAggregationKinds)) {
    type.aggregations.push_back(ParseAggregation(scanner, *kind));
  }
  if (const auto word = AcceptKeyword(scanner, kSimpleTypeWords)) {
    type.kind = Type::Kind::kSimple;
    type.name = *word;
    if (scanner.Accept("(")) SkipExpression(scanner, ")");  // a width or a precision
    scanner.Accept("FIXED");
  } else {
    // A name is taken as it stands, without asking whether the schema has it, since it may be
    // declared further down.
    type.name = scanner.Name();
  }
  return type;
}

// False means that nothing was consumed, so the caller can try another construct. A second
// declaration under the same name replaces the first.
bool AcceptDeclaration(Scanner& scanner, Schema& schema) {
  if (scanner.Accept("ENTITY")) {
    const std::string name = scanner.Name();
    schema.entities[name] = ParseEntity(scanner, name);
    SkipToEndOf(scanner, "ENTITY");
    return true;
  }
  if (scanner.Accept("TYPE")) {
    const std::string name = scanner.Name();
    scanner.Expect("=");
    schema.types[name] = ParseUnderlyingType(scanner);
    scanner.Expect(";");
    SkipToEndOf(scanner, "TYPE");
    return true;
  }
  return false;
}

Schema ParseLongForm(Scanner& scanner) {
  scanner.Expect("SCHEMA");
  scanner.SkipPast(";");
  if (scanner.Accept("CONSTANT")) SkipToEndOf(scanner, "CONSTANT");
  Schema schema;
  while (!scanner.Accept("END_SCHEMA")) {
    // Whatever is neither an entity nor a type must be an algorithm; for any other word
    // SkipAlgorithm reports the failure.
    if (!AcceptDeclaration(scanner, schema)) SkipAlgorithm(scanner);
  }
  return schema;
}

}  // namespace pelorin::express
