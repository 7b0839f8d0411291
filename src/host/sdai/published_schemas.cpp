/*
 * Corrects a freshly built dictionary and then tells, for entities made from it, which attribute
 * positions are derived. AmendToPublishedSchema changes the schema in place and needs its entities
 * and attributes to be there already. DerivedPositions::Of takes each part of an entity, gets
 * qualified names such as "PATH.EDGE_LIST" from RedeclaredBy, and turns those that the entity
 * knows into flags. The names come from the table below when it lists the part's entity, and
 * otherwise from the dictionary's own derived attributes.
 */
#include "host/sdai/published_schemas.h"

#include <algorithm>

#include "host/base/text.h"
#include "host/sdai/dictionary.h"
#include "host/sdai/entity.h"

namespace pelorin {
namespace {

// The partition is stable, so the other items keep their order, and a list without a match stays
// as it is.
template <class Item, class IsFirst>
void MoveToFront(std::vector<Item>& items, IsFirst is_first) {
  std::stable_partition(items.begin(), items.end(), is_first);
}

void RestoreParameterOrder(SdaiSchema& schema) {
  if (auto* entity = schema.EntityToAmend("CARTESIAN_TRANSFORMATION_OPERATOR")) {
    MoveToFront(entity->supertypes, [](const SdaiEntityDeclaration* supertype) {
      return supertype->name == "GEOMETRIC_REPRESENTATION_ITEM";
    });
  }
  // An entity of this name in other schemas keeps its order; only the dictionary of this one
  // edition is changed.
  auto* effectivity = schema.EntityToAmend("DATED_EFFECTIVITY");
  if (effectivity && schema.Name() == InfoOf(StepEdition::kAp203Extended).dictionary) {
    MoveToFront(effectivity->attributes,
                [](const SdaiAttr& date) { return date.name == "EFFECTIVITY_START_DATE"; });
  }
}

// Null when the schema has the entity already, or lacks one of its supertypes.
SdaiEntityDeclaration* DeclareIfAbsent(SdaiSchema& schema, std::string_view name,
                                       std::initializer_list<std::string_view> supertype_names) {
  std::vector<const SdaiEntityDeclaration*> supertypes;
  for (const std::string_view supertype : supertype_names)
    supertypes.push_back(schema.Entity(supertype));
  // Both checks come before AddEntity, so a refused declaration leaves nothing behind in the
  // schema.
  if (schema.Entity(name) || std::ranges::count(supertypes, nullptr) > 0) return nullptr;
  SdaiEntityDeclaration& entity = schema.AddEntity(name);
  entity.supertypes = std::move(supertypes);
  return &entity;
}

void DeclareDropped(SdaiSchema& schema) {
  using Kind = SdaiType::Kind;
  DeclareIfAbsent(schema, "BOUNDED_PCURVE", {"PCURVE", "BOUNDED_CURVE"});
  DeclareIfAbsent(schema, "BOUNDED_SURFACE_CURVE", {"SURFACE_CURVE", "BOUNDED_CURVE"});
  // The attribute goes only to an entity declared here; one that the dictionary has already keeps
  // its own list.
  if (auto* torus = DeclareIfAbsent(schema, "DEGENERATE_TOROIDAL_SURFACE", {"TOROIDAL_SURFACE"}))
    torus->attributes.push_back({"SELECT_OUTER", &schema.AddType({Kind::kBoolean})});
  if (schema.Entity("PRESENTATION_STYLE_ASSIGNMENT") && !schema.Type("NULL_STYLE")) {
    // The enumeration is added first because the defined type keeps a pointer to it.
    const SdaiType& items = schema.AddType({.kind = Kind::kEnumeration, .items = {"NULL"}});
    schema.AddType({Kind::kDefined, "NULL_STYLE", &items});
  }
}

// A dictionary only says that an entity has a derived attribute of some name. That is enough for
// most; these are the entities whose record is missing from some dictionary, or whose name would
// point to the wrong inherited attribute.
struct Redeclaration {
  // One or more names with a single space between them, as in attributes; each entity listed
  // derives each attribute listed.
  std::string_view entities;
  // The entity that declares the attributes, put before the dot in the qualified name.
  std::string_view owner;
  std::string_view attributes;
  bool (*applies)(std::optional<StepEdition>) = [](std::optional<StepEdition>) { return true; };
};

bool IsAp214e3(std::optional<StepEdition> edition) { return edition == StepEdition::kAp214e3; }
// An empty optional compares less than any edition, so an unknown edition gives false here.
bool IsAp242(std::optional<StepEdition> edition) { return edition >= StepEdition::kAp242; }
// True for an unknown edition too, since an empty optional differs from every value.
bool IsNotAp242e2(std::optional<StepEdition> edition) { return edition != StepEdition::kAp242e2; }

// An entity may stand in several rows, and their attributes add up: MATED_PART_RELATIONSHIP gets
// SHAPE_ASPECT.OF_SHAPE, PROPERTY_DEFINITION.DEFINITION and GROUP_ASSIGNMENT.ASSIGNED_GROUP from
// three of them.
constexpr Redeclaration kRedeclarations[] = {
    {"CONVERSION_BASED_UNIT", "NAMED_UNIT", "DIMENSIONS", IsAp214e3},

    {"ORIENTED_OPEN_SHELL", "CONNECTED_FACE_SET", "CFS_FACES"},
    {"ORIENTED_PATH", "PATH", "EDGE_LIST"},
    {"CYLINDRICAL_POINT POLAR_POINT SPHERICAL_POINT", "CARTESIAN_POINT", "COORDINATES"},
    {"POINT_ON_EDGE_CURVE", "POINT_ON_CURVE", "BASIS_CURVE"},
    {"POINT_ON_FACE_SURFACE", "POINT_ON_SURFACE", "BASIS_SURFACE"},
    {"SOLID_WITH_STEPPED_ROUND_HOLE", "SOLID_WITH_DEPRESSION", "DEPTH"},

    {"CHARACTERIZED_REPRESENTATION SHAPE_FEATURE_DEFINITION_ELEMENT_RELATIONSHIP "
     "SHAPE_FEATURE_DEFINITION_RELATIONSHIP SHAPE_FEATURE_FIT_RELATIONSHIP",
     "CHARACTERIZED_OBJECT", "NAME_CO DESCRIPTION_CO"},
    {"CHAIN_BASED_ITEM_IDENTIFIED_REPRESENTATION_USAGE", "ITEM_IDENTIFIED_REPRESENTATION_USAGE",
     "USED_REPRESENTATION", IsNotAp242e2},
    {"CHARACTERIZED_CHAIN_BASED_ITEM_WITHIN_REPRESENTATION",
     "CHARACTERIZED_ITEM_WITHIN_REPRESENTATION", "REP", IsNotAp242e2},
    {"CONSTITUENT_SHAPE_ASPECT MATED_PART_RELATIONSHIP", "SHAPE_ASPECT", "OF_SHAPE"},
    {"DEFAULT_MODEL_GEOMETRIC_VIEW", "SHAPE_ASPECT", "PRODUCT_DEFINITIONAL"},
    {"ASSEMBLY_COMPONENT MATED_PART_RELATIONSHIP", "PROPERTY_DEFINITION", "DEFINITION"},
    {"MATED_PART_RELATIONSHIP", "GROUP_ASSIGNMENT", "ASSIGNED_GROUP"},
    {"COMPONENT_DEFINITION", "PRODUCT_DEFINITION_RELATIONSHIP", "RELATED_PRODUCT_DEFINITION"},
    {"MULTI_LEVEL_REFERENCE_DESIGNATOR", "PRODUCT_DEFINITION_RELATIONSHIP",
     "RELATING_PRODUCT_DEFINITION RELATED_PRODUCT_DEFINITION"},
    {"DETAILED_REPORT_REQUEST_WITH_NUMBER_OF_DATA", "DETAILED_REPORT_REQUEST",
     "DETAILED_REPORT_REQUEST_TYPE"},

    {"KINEMATIC_PAIR", "ITEM_DEFINED_TRANSFORMATION", "NAME", IsAp242},
    {"CYLINDRICAL_PAIR FULLY_CONSTRAINED_PAIR PLANAR_PAIR PRISMATIC_PAIR REVOLUTE_PAIR "
     "SPHERICAL_PAIR SPHERICAL_PAIR_WITH_PIN UNCONSTRAINED_PAIR UNIVERSAL_PAIR",
     "LOW_ORDER_KINEMATIC_PAIR", "T_X T_Y T_Z R_X R_Y R_Z"},
    {"LINEAR_PATH POINT_TO_POINT_PATH", "KINEMATIC_PATH_SEGMENT", "TRANSITION"},
    {"MECHANISM_BASE_PLACEMENT", "REPRESENTATION_RELATIONSHIP", "REP_2"},
    {"MECHANISM_STATE_REPRESENTATION", "REPRESENTATION", "CONTEXT_OF_ITEMS"},

    {"BOUND_VARIATIONAL_PARAMETER", "VARIATIONAL_PARAMETER", "PARAMETER_CURRENT_VALUE"},
    {"COMPLEX_NUMBER_LITERAL_POLAR", "COMPLEX_NUMBER_LITERAL", "REAL_PART IMAG_PART"},
    {"GENERATED_FINITE_NUMERIC_SPACE", "FINITE_SPACE", "MEMBERS"},
    {"ABSTRACTED_EXPRESSION_FUNCTION DEFINITE_INTEGRAL_EXPRESSION", "QUANTIFIER_EXPRESSION",
     "VARIABLES"},
    {"FUNCTION_APPLICATION PARALLEL_COMPOSED_FUNCTION", "MULTIPLE_ARITY_GENERIC_EXPRESSION",
     "OPERANDS"},
    {"LISTED_COMPLEX_NUMBER_DATA LISTED_DATA LISTED_INTEGER_DATA LISTED_LOGICAL_DATA "
     "LISTED_REAL_DATA LISTED_STRING_DATA",
     "EXPLICIT_TABLE_FUNCTION", "SHAPE"},
};

std::span<const Redeclaration* const> PublishedRedeclarations(std::string_view entity) {
  // Built once, on the first call. Its keys and pointers refer to the constant table, which lives
  // as long as the program, so the spans handed out stay valid.
  static const auto kByEntity = [] {
    std::unordered_map<std::string_view, std::vector<const Redeclaration*>> by_entity;
    for (const Redeclaration& redeclaration : kRedeclarations) {
      for (const std::string_view name : Split(redeclaration.entities, " "))
        by_entity[name].push_back(&redeclaration);
    }
    return by_entity;
  }();
  const auto found = kByEntity.find(entity);
  if (found == kByEntity.end()) return {};
  return found->second;
}

// The qualified names of the inherited attributes that this one entity derives, among others that
// name no explicit attribute.
std::vector<std::string> RedeclaredBy(const SdaiEntityDeclaration& entity,
                                      std::optional<StepEdition> edition) {
  std::vector<std::string> names;
  const auto published = PublishedRedeclarations(entity.name);
  for (const Redeclaration* redeclaration : published) {
    if (!redeclaration->applies(edition)) continue;
    for (const std::string_view attribute : Split(redeclaration->attributes, " "))
      names.push_back(Concat(redeclaration->owner, '.', attribute));
  }
  // Tests the rows found, not the names collected: when no row applies to the edition, the answer
  // is empty and the dictionary is not asked. CONVERSION_BASED_UNIT thus derives nothing here
  // unless the edition is AP214e3.
  if (!published.empty()) return names;
  // The dictionary doesn't say which ancestor owns the attribute, so every one is tried: X with
  // the lineage A, B gives A.X and B.X. The caller drops the names that have no position.
  for (const std::string_view attribute : entity.derived_attributes) {
    for (const SdaiEntityDeclaration* owner : entity.Lineage())
      names.push_back(Concat(owner->name, '.', attribute));
  }
  return names;
}

}  // namespace

void AmendToPublishedSchema(SdaiSchema& schema) {
  RestoreParameterOrder(schema);
  DeclareDropped(schema);
}

// Results are kept by the entity's address, so an entity must not change its parts, or give up its
// address to another, while this object is in use. The reference returned lives as long as this
// object.
const std::vector<bool>& DerivedPositions::Of(const SdaiEntity& entity) {
  if (&entity == last_entity_) return *last_;
  // A new entry starts as an empty vector and is filled below; a known one is returned as it is.
  const auto [entry, is_new] = known_.try_emplace(&entity);
  std::vector<bool>& derived = entry->second;
  last_entity_ = &entity;
  last_ = &derived;
  if (!is_new) return derived;

  // New flags are false, so a position that no part redeclares counts as explicit.
  derived.resize(entity.Attributes().size());
  for (const SdaiEntity::Part& part : entity.Parts()) {
    if (!part.declaration) continue;
    for (const std::string& name : RedeclaredBy(*part.declaration, edition_)) {
      // Positions are those of the whole entity, so one part can mark an attribute that another
      // part contributes.
      const int position = entity.PositionOf(name);
      if (position != SdaiNameIndex::kAbsent) derived[position] = true;
    }
  }
  return derived;
}

}  // namespace pelorin
