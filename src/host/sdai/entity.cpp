/*
 * Works out what an entity name stands for and lays out the attributes of its instances.
 * ShapeOfEntity gathers the simple entities behind a name such as "A+B" and decides whether they
 * make a complex type. The SdaiEntity constructor then gives each part a run of positions, which
 * IndexAttributes makes findable by name.
 */
#include "host/sdai/entity.h"

#include <algorithm>
#include <unordered_set>

#include "host/base/text.h"
#include "host/sdai/dictionary.h"

namespace pelorin {
namespace {

using Part = SdaiEntity::Part;

// Names compare as their lower-case forms do, which puts "_" before the letters.
std::string ComplexName(std::span<const Part> parts) {
  std::vector<std::string> names;
  for (const Part& part : parts) names.push_back(ToLower(part.name));
  std::ranges::sort(names);
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : "+") + name;
  return ToUpper(joined);
}

}  // namespace

SdaiEntityShape ShapeOfEntity(const SdaiSchema& schema, std::string_view names) {
  SdaiEntityShape shape;
  std::unordered_set<std::string_view> seen;
  std::vector<const SdaiEntityDeclaration*> longest;
  for (const std::string_view name : Split(names, "+")) {
    const SdaiEntityDeclaration* declaration = schema.Entity(name);
    if (!declaration) {
      if (seen.insert(name).second) shape.parts.push_back({std::string(name)});
      continue;
    }
    std::vector<const SdaiEntityDeclaration*> lineage = declaration->Lineage();
    for (const SdaiEntityDeclaration* part : lineage)
      if (seen.insert(part->name).second) shape.parts.push_back({std::string(part->name), part});
    if (lineage.size() > longest.size()) longest = std::move(lineage);
  }

  // One lineage that covers all parts means a simple type. If A is a subtype of B, "A+B" has two
  // parts and a lineage of two, so it is just A; an unrelated C makes three against two. The
  // minimum of 1 keeps a lone undeclared name simple.
  shape.complex = shape.parts.size() > std::max<size_t>(longest.size(), 1);
  if (shape.complex) {
    // PartNamed does a binary search on complex parts, so this order must hold. It differs from
    // that of the joined name: AB precedes A_B here, but A_B precedes AB there.
    std::ranges::sort(shape.parts, {}, &Part::name);
    shape.name = ComplexName(shape.parts);
  } else {
    // Parts were gathered in the order of the names given; this puts them in lineage order, which
    // ends with the entity that names the type.
    for (size_t i = 0; i < longest.size(); ++i)
      shape.parts[i] = {std::string(longest[i]->name), longest[i]};
    if (!shape.parts.empty()) shape.name = shape.parts.back().name;
  }
  return shape;
}

// kinds_ is declared before parts_, so it is sized before shape.parts is moved from.
SdaiEntity::SdaiEntity(SdaiModel& model, SdaiEntityShape shape)
    : kinds_(shape.parts.size() + 1),
      model_(&model),
      name_(std::move(shape.name)),
      parts_(std::move(shape.parts)),
      complex_(shape.complex),
      declared_(!parts_.empty() && std::ranges::all_of(parts_, &Part::declaration)) {
  for (Part& part : parts_) {
    part.first = attributes_.size();
    if (part.declaration) {
      kinds_.Add(part.name, 0);
      for (const SdaiAttr& attribute : part.declaration->attributes)
        attributes_.push_back(&attribute);
    } else {
      attributes_.push_back(nullptr);
    }
    part.count = attributes_.size() - part.first;
  }
  if (declared_) kinds_.Add(name_, 0);
  IndexAttributes();
}

void SdaiEntity::IndexAttributes() {
  positions_ = SdaiNameIndex(2 * attributes_.size());
  for (const Part& part : parts_) {
    if (!part.declaration) continue;
    for (size_t position = part.first; position < part.first + part.count; ++position) {
      const std::string_view name = attributes_[position]->name;
      // Must precede Add, which would make every name look taken. Add keeps the first entry, so a
      // shared NAME means the earliest part's, while later ones need ENTITY.NAME.
      has_namesakes_ |= PositionOf(name) != SdaiNameIndex::kAbsent;
      positions_.Add(name, static_cast<int>(position));
      positions_.Add(Concat(part.name, '.', name), static_cast<int>(position));
    }
  }
}

const Part& SdaiEntity::PartNamed(std::string_view name) const {
  return complex_ ? *std::ranges::lower_bound(parts_, name, {}, &Part::name)
                  : *std::ranges::find(parts_, name, &Part::name);
}

const SdaiAttr* SdaiEntity::AttrDefinition(SdaiString attribute) const {
  const int position = PositionOf(attribute);
  return position == SdaiNameIndex::kAbsent ? nullptr : attributes_[position];
}

}  // namespace pelorin
