/*
 * Carries out the statements of a recipe one after another on a single Dictionary that they all
 * change. SchemaOf supplies the declarations that FROM and MERGE draw on, either by parsing a long
 * form or by following another recipe to its end, so it and FollowRecipe call each other.
 * FollowRecipe accepts the result only if it has a name and its sorted lists match the
 * declarations exactly.
 */
#include "dictionary_compiler/recipe.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "dictionary_compiler/combinations.h"
#include "dictionary_compiler/express_parser.h"
#include "host/base/files.h"
#include "host/base/text.h"

namespace pelorin::express {
namespace {

bool Contains(const Names& names, const std::string& name) {
  return std::ranges::find(names, name) != names.end();
}

// In byte order.
Names KeysOf(const auto& declarations) {
  Names names;
  for (const auto& [name, declaration] : declarations) names.push_back(name);
  return names;
}

void Remove(Names& names, const std::string& name, const std::string& place) {
  if (std::erase(names, name) == 0) throw CompileError(name + " is not in " + place);
}

AttributePath ParsePath(Scanner& scanner) {
  AttributePath path{.entity = scanner.Name()};
  scanner.Expect(".");
  path.attribute = scanner.Name();
  return path;
}

// The declarations of a long form ("*.exp"), or those that a recipe ends with. Read once.
const Schema& SchemaOf(Sources& sources, const std::string& file) {
  return sources.SchemaOf(file, [&] {
    // A recipe used as a source passes through all the checks of FollowRecipe, though only its
    // schema is kept here.
    if (!HasExtension(file, "exp")) return FollowRecipe(sources, file).schema;
    Schema schema;
    sources.ScanLongForm(file, [&](Scanner& scanner) { schema = ParseLongForm(scanner); });
    return schema;
  });
}

Collation ParseCollation(Scanner& scanner) {
  scanner.Expect("WITH UNDERSCORE");
  if (scanner.Accept("FIRST")) return Collation::kUnderscoreFirst;
  if (scanner.Accept("LAST")) return Collation::kUnderscoreLast;
  scanner.Expect("AFTER DIGITS");
  return Collation::kUnderscoreAfterDigits;
}

// Carries out the statements of one file. Each handler starts behind its statement's first word
// and stops before the semicolon.
class Interpreter {
 public:
  static void Run(Sources& sources, const std::string& file, Dictionary& dictionary) {
    sources.ScanRecipe(file, [&](Scanner& scanner) {
      Interpreter interpreter(sources, scanner, dictionary);
      while (!scanner.AtEnd()) interpreter.RunStatement();
    });
  }

 private:
  Interpreter(Sources& sources, Scanner& scanner, Dictionary& dictionary)
      : sources_(sources), scanner_(scanner), dictionary_(dictionary), schema_(dictionary.schema) {}

  void RunStatement() {
    static const std::map<std::string_view, void (Interpreter::*)()> kHandlers = {
        {"DICTIONARY", &Interpreter::Name},
        {"INCLUDE", &Interpreter::Include},
        {"FROM", &Interpreter::Take},
        {"DROP", &Interpreter::Drop},
        {"OMIT", &Interpreter::Omit},
        {"STORE", &Interpreter::Store},
        {"OPTIONAL", &Interpreter::MakeOptional},
        {"RETYPE", &Interpreter::Retype},
        {"INSTANTIABLE", &Interpreter::MakeInstantiable},
        {"SUPERTYPES", &Interpreter::SetSupertypes},
        {"REVERSE", &Interpreter::Reverse},
        {"MERGE", &Interpreter::MergeSelects},
        {"SORT", &Interpreter::Sort},
        {"PLACE", &Interpreter::Place},
        {"CHOICE", &Interpreter::DefineChoice},
        {"COMPLEX", &Interpreter::AddComplexTypes}};
    // A declaration returns before the Expect below, so AcceptDeclaration has to take the closing
    // semicolon itself.
    if (AcceptDeclaration(scanner_, schema_)) return;
    for (const auto& [keyword, handler] : kHandlers) {
      if (!scanner_.Accept(keyword)) continue;
      (this->*handler)();
      return scanner_.Expect(";");
    }
    scanner_.FailExpecting("a statement");
  }

  void Name() { dictionary_.name = scanner_.Name(); }

  // The included statements work on the same dictionary, at this point of the sequence. The
  // included file needs neither DICTIONARY nor SORT DECLARATIONS, since those are checked once, at
  // the end of FollowRecipe.
  void Include() { Run(sources_, scanner_.String(), dictionary_); }

  void Take() {
    const std::string file = scanner_.String();
    const Schema& source = SchemaOf(sources_, file);
    scanner_.Expect("TAKE");
    if (scanner_.Accept("ALL")) {
      // Replaces all declarations gathered so far, whereas a list of names adds to them or
      // overwrites those of the same name. The sorted lists are not touched.
      schema_ = source;
      return;
    }
    for (const std::string& name : scanner_.NameList()) {
      if (!source.Declares(name)) throw CompileError(Concat(name, " is not in ", file));
      // Only the named declaration is copied, not those it refers to. One that is still absent at
      // the end is reported by the record walk.
      if (source.types.contains(name)) {
        schema_.types[name] = source.types.at(name);
      } else {
        schema_.entities[name] = source.entities.at(name);
      }
    }
  }

  void Drop() {
    do {
      const std::string name = scanner_.Name();
      if (scanner_.Accept(".")) {
        DropMember(name, scanner_.Name());
      } else {
        DropDeclaration(name);
      }
    } while (scanner_.Accept(","));
  }

  void DropDeclaration(const std::string& name) {
    // The sum makes both maps try the erasure; zero means that neither knew the name.
    if (schema_.types.erase(name) + schema_.entities.erase(name) == 0) {
      throw CompileError(name + " is not declared");
    }
    // Only SELECT types let go of the name. An attribute type or supertype list that still holds
    // it makes the record walk fail, as does a SELECT that loses its last item here.
    for (auto& [type_name, type] : schema_.types) {
      if (type.kind == Type::Kind::kSelect) std::erase(type.items, name);
    }
  }

  // An item of a type; an attribute or a uniqueness rule of an entity.
  void DropMember(const std::string& owner, const std::string& member) {
    if (schema_.types.contains(owner)) return Remove(schema_.TypeNamed(owner).items, member, owner);
    Entity& entity = schema_.EntityNamed(owner);
    // An attribute and a rule of the same name both go. Rules and inverse attributes that refer to
    // a dropped attribute are left as they are.
    const size_t dropped =
        std::erase_if(entity.attributes, [&](const auto& a) { return a.name == member; }) +
        std::erase_if(entity.rules, [&](const auto& rule) { return rule.label == member; });
    if (dropped == 0) throw CompileError(member + " is not in " + owner);
  }

  void Omit() {
    if (scanner_.Accept("UNIQUENESS")) {
      scanner_.Expect("RULES");
      for (Entity* entity : EntitiesNotExcepted()) entity->rules.clear();
    } else if (scanner_.Accept("INVERSE")) {
      scanner_.Expect("ATTRIBUTES");
      OmitAttributes([](const Attribute& a) { return a.kind == Attribute::Kind::kInverse; });
    } else {
      scanner_.Expect("REDECLARATIONS");
      OmitAttributes([](const Attribute& a) { return a.redeclares; });
    }
  }

  void OmitAttributes(bool (*is_omitted)(const Attribute&)) {
    for (Entity* entity : EntitiesNotExcepted()) std::erase_if(entity->attributes, is_omitted);
  }

  // Also reads the optional EXCEPT list, so it must be called once per statement, after the words
  // in front of that list. The pointers hold as long as no entity is removed from the schema.
  std::set<Entity*> EntitiesNotExcepted() {
    std::set<Entity*> entities;
    for (auto& [name, entity] : schema_.entities) entities.insert(&entity);
    if (scanner_.Accept("EXCEPT")) {
      for (const auto& name : scanner_.NameList()) entities.erase(&schema_.EntityNamed(name));
    }
    return entities;
  }

  void Store() {
    Attribute& attribute = schema_.AttributeAt(ParsePath(scanner_));
    scanner_.Expect("AS");
    // The record shows the stored name, while the attribute's own name stays, so that rules,
    // inverse attributes and later statements still find it.
    attribute.stored_name = scanner_.Name();
  }

  void MakeOptional() {
    do {
      schema_.AttributeAt(ParsePath(scanner_)).optional = true;
    } while (scanner_.Accept(","));
  }

  void Retype() {
    Attribute& attribute = schema_.AttributeAt(ParsePath(scanner_));
    scanner_.Expect(":");
    // The whole type is replaced, aggregations included; whether the attribute is optional does
    // not change.
    attribute.type = ParseType(scanner_);
  }

  void MakeInstantiable() {
    for (const std::string& name : scanner_.NameList()) schema_.EntityNamed(name).abstract = false;
  }

  void SetSupertypes() {
    scanner_.Expect("OF");
    const Names entities = scanner_.NameList();
    scanner_.Expect(":");
    // The new list replaces the old one, and its order is the order in the Supertypes record.
    const Names supertypes = scanner_.Accept("NONE") ? Names() : scanner_.NameList();
    for (const std::string& name : entities) schema_.EntityNamed(name).supertypes = supertypes;
  }

  void Reverse() {
    for (const auto& name : scanner_.NameList())
      std::ranges::reverse(schema_.TypeNamed(name).items);
  }

  // The other schema's items come first, as far as they are declared here.
  void MergeSelects() {
    scanner_.Expect("SELECTS OF");
    for (const auto& [name, other] : SchemaOf(sources_, scanner_.String()).types) {
      if (other.kind != Type::Kind::kSelect || !schema_.types.contains(name)) continue;
      Type& own = schema_.TypeNamed(name);
      if (own.kind != Type::Kind::kSelect) continue;
      // With A, B, C in the other schema, D, B here and C not declared here, the items shrink to
      // A, B; then D is added and B is skipped, which gives A, B, D.
      Names items = other.items;
      std::erase_if(items, [this](const std::string& item) { return !schema_.Declares(item); });
      for (const std::string& item : own.items) {
        if (!Contains(items, item)) items.push_back(item);
      }
      own.items = std::move(items);
    }
  }

  void Sort() {
    if (scanner_.Accept("SELECT")) {
      scanner_.Expect("ITEMS");
      SortSelectItems(ParseCollation(scanner_));
    } else if (scanner_.Accept("DERIVED")) {
      scanner_.Expect("ATTRIBUTES");
      SortDerivedAttributes(ParseCollation(scanner_));
    } else {
      scanner_.Expect("DECLARATIONS");
      const Collation collation = ParseCollation(scanner_);
      // Both lists are snapshots: a declaration that is added or dropped later does not change
      // them. PLACE works on these lists and so has to come after this statement.
      dictionary_.type_list = Sorted(collation, KeysOf(schema_.types));
      dictionary_.entity_list = Sorted(collation, KeysOf(schema_.entities));
    }
  }

  void SortSelectItems(Collation collation) {
    for (auto& [name, type] : schema_.types) {
      if (type.kind == Type::Kind::kSelect) type.items = Sorted(collation, type.items);
    }
  }

  void SortDerivedAttributes(Collation collation) {
    for (auto& [name, entity] : schema_.entities) {
      // Groups the attributes by kind and orders only the derived ones by name. Others of one kind
      // compare as equal, so the sort must be stable to keep them in the order of their
      // declaration.
      std::ranges::stable_sort(entity.attributes, [&](const Attribute& a, const Attribute& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.kind == Attribute::Kind::kDerived && Precedes(collation, a.name, b.name);
      });
    }
  }

  void Place() {
    const Names names = scanner_.NameList();
    // The first name decides which list is meant, so one statement cannot move types and entities
    // together.
    Names& list =
        schema_.types.contains(names.front()) ? dictionary_.type_list : dictionary_.entity_list;
    // The names go before the position is looked up, as erasing would invalidate the iterator. In
    // A, B, C, D, placing A, B after C first leaves C, D and then gives C, A, B, D. A name cannot
    // be placed after itself, because it is no longer found.
    for (const std::string& name : names) Remove(list, name, "the sorted list");
    auto place = list.end();
    if (!scanner_.Accept("LAST")) {
      scanner_.Expect("AFTER");
      const std::string predecessor = scanner_.Name();
      place = std::ranges::find(list, predecessor);
      if (place == list.end()) throw CompileError(predecessor + " is not in the sorted list");
      ++place;
    }
    list.insert(place, names.begin(), names.end());
  }

  void DefineChoice() {
    const std::string name = scanner_.Name();
    scanner_.Expect("=");
    // The right side is evaluated first, so the parser sees the choices defined earlier, not an
    // empty entry for this name.
    choices_[name] = ParseCombinations(scanner_, schema_, choices_);
  }

  void AddComplexTypes() {
    // Repeated statements add up, in the order in which they are written.
    std::ranges::move(ParseCombinations(scanner_, schema_, choices_),
                      std::back_inserter(dictionary_.complex_types));
  }

  Sources& sources_;
  Scanner& scanner_;
  Dictionary& dictionary_;
  Schema& schema_;
  // Belongs to one file: an included file neither sees these choices nor hands its own back.
  Choices choices_;
};

// Map keys are in byte order, where the underscore (95 in ASCII) follows digits and capitals, so
// the list is sorted with the underscore last before the two are compared. A missing, surplus or
// doubled name makes them differ.
bool ListsAll(const Names& list, const auto& declarations) {
  return Sorted(Collation::kUnderscoreLast, list) == KeysOf(declarations);
}

}  // namespace

Dictionary FollowRecipe(Sources& sources, const std::string& file) {
  Dictionary dictionary;
  Interpreter::Run(sources, file, dictionary);
  if (dictionary.name.empty()) throw CompileError(file + ": DICTIONARY is missing");
  // An entity declared after SORT DECLARATIONS is in the schema but not in the list, and is caught
  // here. Later changes to attributes or items pass.
  if (!ListsAll(dictionary.type_list, dictionary.schema.types) ||
      !ListsAll(dictionary.entity_list, dictionary.schema.entities)) {
    throw CompileError(file + ": SORT DECLARATIONS must follow the last declaration");
  }
  return dictionary;
}

}  // namespace pelorin::express
