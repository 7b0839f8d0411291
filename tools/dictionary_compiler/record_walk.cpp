/*
 * Walks a dictionary depth first and writes its types, entities, attributes and rules as text
 * records that refer to one another by number. Declare appends a record and returns its number;
 * Describe attaches properties to a number already given. Names that have been numbered are looked
 * up instead of being written again, which also ends most circular references. The numbers follow
 * from the order of the visits, so swapping two calls can renumber everything behind them.
 */
#include "dictionary_compiler/record_walk.h"

#include <algorithm>
#include <utility>

#include "host/base/text.h"

namespace pelorin::express {
namespace {

// "#12", or the word of a simple type.
using Reference = std::string;
using Fields = std::vector<std::string>;

constexpr size_t kEntitiesPerRecord = 100;

// The last field of an inverse attribute's record.
constexpr int kSingleInverse = 0;
constexpr int kBagInverse = 1;
constexpr int kSetInverse = 2;

std::string Joined(const Names& names, std::string_view separator) {
  std::string text;
  for (const std::string& name : names) text += Concat(text.empty() ? "" : separator, name);
  return text;
}

std::string_view KeywordOf(Attribute::Kind kind) {
  if (kind == Attribute::Kind::kExplicit) return "ExplicitAttr";
  return kind == Attribute::Kind::kDerived ? "DerivedAttr" : "InverseAttr";
}

// Lower bound, upper bound, duplicates and kind of aggregate.
std::string CardinalityOfInverse(const Type& type) {
  if (type.aggregations.empty()) return Concat("1,1,UNIQ,", kSingleInverse);
  const Aggregation& aggregation = type.aggregations.front();
  const bool is_bag = aggregation.kind == Aggregation::Kind::kBag;
  // A lower bound below zero is written as 0, the upper bound as it stands. A SET [1:5] gives
  // "1,5,UNIQ,2".
  return Concat(std::max(aggregation.lower, 0), ',', aggregation.upper,
                is_bag ? ",DUPL," : ",UNIQ,", is_bag ? kBagInverse : kSetInverse);
}

class Walk {
 public:
  explicit Walk(const Dictionary& dictionary)
      : dictionary_(dictionary), schema_(dictionary.schema) {}

  // Moves the records out, so a walk can run only once.
  Records Run() && {
    // The schema must be declared first: it becomes "#1", which the properties of the root refer
    // to.
    root_ = Declare("Schema", {dictionary_.name});
    Describe(root_, "SchemaVersionRelease", {"1", "1"});
    // The visits are finished before Describe appends, so the properties written on the way
    // precede this record.
    Describe(root_, "DefTypes", VisitAll(dictionary_.type_list));
    for (const std::string& name : dictionary_.entity_list) ListEntity(VisitEntity(name));
    for (const Names& combined : dictionary_.complex_types) ListEntity(VisitComplexType(combined));
    // Writes the last, shorter batch. If the count is a multiple of 100, the batch is empty and
    // Describe writes nothing.
    Describe(root_, "Entities", listed_entities_);
    return std::move(records_);
  }

 private:
  Reference Declare(std::string_view kind, const Fields& fields) {
    records_.declarations.push_back(Concat(kind, '(', Joined(fields, ","), ')'));
    // The size after appending is the number, so the first record is "#1".
    return Concat('#', records_.declarations.size());
  }

  // A property without fields has no record.
  void Describe(const Reference& owner, std::string_view kind, const Fields& fields) {
    if (fields.empty()) return;
    records_.properties.push_back(Concat(owner, '.', kind, '(', Joined(fields, ","), ')'));
  }

  // Entities are listed in batches: 250 of them give records of 100, 100 and 50.
  void ListEntity(const Reference& entity) {
    listed_entities_.push_back(entity);
    if (listed_entities_.size() < kEntitiesPerRecord) return;
    Describe(root_, "Entities", std::exchange(listed_entities_, {}));
  }

  Reference VisitNamed(const std::string& name) {
    if (!schema_.Declares(name)) throw CompileError(name + " is used but not declared");
    return schema_.types.contains(name) ? VisitDefinedType(name) : VisitEntity(name);
  }

  Fields VisitAll(const Names& names) {
    Fields references;
    for (const std::string& name : names) references.push_back(VisitNamed(name));
    return references;
  }

  // A defined type has its number only when its visit ends. One that an entity leads back to before
  // then is declared again; the first record to be written serves all later uses.
  Reference VisitDefinedType(const std::string& name) {
    if (const auto found = numbered_.find(name); found != numbered_.end()) return found->second;
    // If A is a SELECT of B and B is defined as A, the chain holds A, B when A comes up again, and
    // the message reads "A -> B -> A".
    if (const auto first = std::ranges::find(type_chain_, name); first != type_chain_.end()) {
      throw CompileError(Concat("defined types form a cycle: ",
                                Joined({first, type_chain_.end()}, " -> "), " -> ", name));
    }
    type_chain_.push_back(name);
    const Reference underlying = VisitType(schema_.types.at(name));
    type_chain_.pop_back();
    Reference record = Declare("DefinedType", {name, underlying});
    // Keeps a number given during this very visit. Let T, a SELECT of entity E, be the first type,
    // and E have one attribute of type T. E becomes #2, its attribute #3, the inner SELECT #4 and
    // the inner T #5; the outer visit then writes #6 and #7. It returns #7 to its caller, but
    // later uses of T get #5.
    numbered_.try_emplace(name, record);
    return record;
  }

  Reference VisitType(const Type& type) {
    Reference reference = VisitBaseType(type);
    // Runs from the innermost level outwards, because each aggregate record names its element. A
    // LIST OF SET OF REAL writes the SetType first and then a ListType that refers to it.
    for (auto level = type.aggregations.rbegin(); level != type.aggregations.rend(); ++level) {
      reference = DeclareAggregate(*level, reference);
    }
    return reference;
  }

  Reference VisitBaseType(const Type& type) {
    // A simple type has no record; its word stands where others have a number.
    if (type.kind == Type::Kind::kSimple) return type.name;
    if (type.kind == Type::Kind::kNamed) return VisitNamed(type.name);
    if (type.items.empty()) throw CompileError(type_chain_.back() + " is left without items");
    if (type.kind == Type::Kind::kEnumeration) return Declare("EnumerationType", type.items);
    return Declare("SelectType", VisitAll(type.items));
  }

  Reference DeclareAggregate(const Aggregation& aggregation, const Reference& element) {
    const std::string bounds = Concat(aggregation.lower, ',', aggregation.upper);
    const std::string duplicates = aggregation.unique ? "UNIQ" : "DUPL";
    switch (aggregation.kind) {
      case Aggregation::Kind::kList:
        return Declare("ListType", {element, bounds, duplicates});
      case Aggregation::Kind::kSet:
        return Declare("SetType", {element, bounds});
      case Aggregation::Kind::kArray:
        return Declare("ArrayType",
                       {element, bounds, duplicates, aggregation.optional ? "OPT" : "REQ"});
      // Inverse attributes do not come this way: CardinalityOfInverse writes their bounds.
      case Aggregation::Kind::kBag:
        break;
    }
    throw CompileError("only an inverse attribute can be a BAG");
  }

  // An entity has its number from the start of its visit, which is why the walk ends.
  Reference VisitEntity(const std::string& name) {
    if (const auto found = numbered_.find(name); found != numbered_.end()) return found->second;
    const Entity& entity = schema_.EntityNamed(name);
    Reference record = numbered_[name] = Declare(
        "Entity", {name, entity.abstract ? "ABSTRACT" : "INSTANTIABLE", "SIMPLE", "INDEPENDENT"});
    // A cycle that passes through an entity is allowed, since the entity already has its number.
    // The chain is therefore set aside here and put back afterwards, so that cycles among the
    // outer types are still noticed.
    Names outer_chain = std::exchange(type_chain_, {});
    Describe(record, "Supertypes", VisitAll(entity.supertypes));
    // The entity is one of its own parts; visiting it again just returns the number assigned
    // above.
    Describe(record, "Composition", VisitAll(PartsOf({name})));
    Describe(record, "Attributes", VisitAttributes(entity));
    // Rules come after supertypes and attributes, because RecordOf finds only attributes that have
    // their records by then.
    Describe(record, "Uniqueness_rules", VisitRules(entity));
    type_chain_ = std::move(outer_chain);
    return record;
  }

  Fields VisitAttributes(const Entity& entity) {
    Fields records;
    for (const Attribute& attribute : entity.attributes) {
      records.push_back(Declare(KeywordOf(attribute.kind), {attribute.stored_name}));
      // Must precede the description, which may lead back here. If attribute A of E has type F,
      // and F has an inverse attribute for A, the visit of F already asks for this record.
      attribute_records_[&attribute] = records.back();
      DescribeAttribute(records.back(), attribute);
    }
    return records;
  }

  void DescribeAttribute(const Reference& record, const Attribute& attribute) {
    const Type& type = attribute.type;
    if (attribute.kind == Attribute::Kind::kExplicit) {
      Describe(record, "ExplAttrInfos", {VisitType(type), attribute.optional ? "OPT" : "REQ"});
    } else if (attribute.kind == Attribute::Kind::kDerived) {
      Describe(record, "DerivAttrInfos", {VisitType(type)});
    } else {
      // Visiting the other side first normally gives its attributes their records, which RecordOf
      // needs. If that entity is still under way, only the attributes it has reached so far can be
      // found.
      const Reference other_side = VisitEntity(type.name);
      Describe(record, "InvAttrInfos",
               {other_side, RecordOf({type.name, attribute.inverts}), CardinalityOfInverse(type)});
    }
  }

  Fields VisitRules(const Entity& entity) {
    Fields records;
    for (const UniquenessRule& rule : entity.rules) {
      records.push_back(Declare("UniquenessRule", {rule.label}));
      Fields attributes;
      for (const AttributePath& path : rule.attributes) attributes.push_back(RecordOf(path));
      Describe(records.back(), "UniqRuleInfos", attributes);
    }
    return records;
  }

  // The record of an explicit attribute that the entity declares or inherits.
  Reference RecordOf(const AttributePath& path) const {
    // Parts are searched in byte order, not from the entity upwards: if several declare an
    // explicit attribute of this name, the first part in that order decides.
    for (const std::string& part : PartsOf({path.entity})) {
      for (const Attribute& attribute : schema_.EntityNamed(part).attributes) {
        if (attribute.kind != Attribute::Kind::kExplicit) continue;
        if (attribute.name != path.attribute) continue;
        if (attribute_records_.contains(&attribute)) return attribute_records_.at(&attribute);
        throw CompileError(Concat(part, '.', path.attribute, " is named before it has a record"));
      }
    }
    throw CompileError(Concat(path.entity, " has no explicit attribute ", path.attribute));
  }

  Reference VisitComplexType(const Names& combined) {
    const Names parts = PartsOf(combined);
    const Names leaves = LeavesOf(parts);
    // If B and C are subtypes of A, combining C and B gives the parts A, B, C, the leaves B, C and
    // the name "A+B+C". Sorting gives a combination the same name in whatever order it was
    // written, so the check for duplicates below finds it.
    const std::string name = Joined(Sorted(Collation::kUnderscoreAfterDigits, parts), "+");
    // With a single leaf, the other parts are just its ancestors, and the entity already has a
    // simple record.
    if (leaves.size() < 2) throw CompileError(name + " is a simple type");
    if (numbered_.contains(name)) throw CompileError(name + " is listed twice");
    Reference record = numbered_[name] =
        Declare("Entity", {name, "INSTANTIABLE", "COMPLEX", "INDEPENDENT"});
    Describe(record, "Supertypes", VisitAll(leaves));
    Describe(record, "Composition", VisitAll(parts));
    return record;
  }

  // The entities and all their ancestors, in byte order.
  Names PartsOf(const Names& entities) const {
    std::set<std::string> parts(entities.begin(), entities.end());
    for (const std::string& entity : entities) parts.merge(schema_.AncestorsOf(entity));
    return {parts.begin(), parts.end()};
  }

  // Taking away direct supertypes is enough only because the parts include all ancestors: a more
  // distant one is the direct supertype of another part.
  Names LeavesOf(const Names& parts) const {
    Names leaves = parts;
    for (const std::string& part : parts) {
      for (const std::string& supertype : schema_.EntityNamed(part).supertypes) {
        std::erase(leaves, supertype);
      }
    }
    return leaves;
  }

  const Dictionary& dictionary_;
  const Schema& schema_;
  Records records_;
  Reference root_;
  std::map<std::string, Reference> numbered_;
  // Keyed by address, since attribute names can recur in different entities. The dictionary must
  // therefore stay unchanged and in place during the walk.
  std::map<const Attribute*, Reference> attribute_records_;
  Fields listed_entities_;
  // The defined types under way since the walk last entered an entity. To meet one of them again
  // is to go round for ever.
  Names type_chain_;
};

}  // namespace

Records WriteRecords(const Dictionary& dictionary) { return Walk(dictionary).Run(); }

}  // namespace pelorin::express
