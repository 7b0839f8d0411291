/*
 * Turns an annotation's type and subtype strings into a STEP name by two linear searches over
 * tables that are fixed at compile time. The outer search picks the type and the inner one a
 * subtype within it; a type may also carry a fallback name for subtypes that it does not list. A
 * pair that matches nothing still gets a name, so the return code is what tells it from a known
 * pair. No state is kept between calls.
 */
#include <array>
#include <optional>
#include <span>

#include "translator/export/pmi/conversion.h"

namespace pelorin::pmi {
namespace {

struct SubtypeName {
  std::string_view subtype;
  std::string_view name;
};

// The names of one type's subtypes, and of any other subtype of it when that has one.
struct TypeNames {
  std::string_view type;
  std::span<const SubtypeName> subtypes;
  std::optional<std::string_view> any_other = std::nullopt;
};

// The spans in kTypes view these arrays without copying them, so the arrays have to come before
// that table and keep static storage.
constexpr SubtypeName kDatums[] = {{"QVEX_QAN_SUBTYPE_DatumSimple", "datum"},
                                   {"QVEX_QAN_SUBTYPE_DatumTarget", "datum target"}};
// Oriented and plain dimensions share one name on purpose: the name drops the orientation, so the
// subtype cannot be recovered from it.
constexpr SubtypeName kDimensions[] = {
    {"QVEX_QAN_SUBTYPE_AngularDimension", "angular dimension"},
    {"QVEX_QAN_SUBTYPE_LinearDimension", "linear dimension"},
    {"QVEX_QAN_SUBTYPE_OrientedAngularDimension", "angular dimension"},
    {"QVEX_QAN_SUBTYPE_OrientedLinearDimension", "linear dimension"}};
constexpr SubtypeName kForms[] = {{"QVEX_QAN_SUBTYPE_Straightness", "straightness"},
                                  {"QVEX_QAN_SUBTYPE_Flatness", "flatness"},
                                  {"QVEX_QAN_SUBTYPE_Circularity", "circularity"},
                                  {"QVEX_QAN_SUBTYPE_Cylindricity", "cylindricity"},
                                  {"QVEX_QAN_SUBTYPE_ProfileOfAnyLine", "profile of line"},
                                  {"QVEX_QAN_SUBTYPE_ProfileOfASurface", "profile of surface"},
                                  {"QVEX_QAN_SUBTYPE_PatternLocation", "general tolerance"}};
constexpr SubtypeName kOrientations[] = {{"QVEX_QAN_SUBTYPE_Angularity", "angularity"},
                                         {"QVEX_QAN_SUBTYPE_Perpendicularity", "perpendicularity"},
                                         {"QVEX_QAN_SUBTYPE_Parallelism", "parallelism"}};
constexpr SubtypeName kPositions[] = {{"QVEX_QAN_SUBTYPE_Concentricity", "concentricity"},
                                      {"QVEX_QAN_SUBTYPE_Symmetry", "symmetry"}};
constexpr SubtypeName kRunOuts[] = {{"QVEX_QAN_SUBTYPE_TotalRunOut", "total runout"},
                                    {"QVEX_QAN_SUBTYPE_CircularRunOut", "circular runout"}};
// The datum subtypes occur here and in kDatums, so a subtype alone does not identify an entry; the
// type has to be matched first.
constexpr SubtypeName kNonSemantic[] = {
    {"QVEX_QAN_SUBTYPE_Roughness", "surface roughness"},
    {"QVEX_QAN_SUBTYPE_Weld", "weld symbol"},
    {"QVEX_QAN_SUBTYPE_Text", "label"},
    {"QVEX_QAN_SUBTYPE_FlagNote", "note"},
    {"QVEX_QAN_SUBTYPE_CoordinateDimension", "ordinate dimension"},
    {"QVEX_QAN_SUBTYPE_GeometricTolerance", "general tolerance"},
    {"QVEX_QAN_SUBTYPE_DatumSimple", "datum"},
    {"QVEX_QAN_SUBTYPE_DatumTarget", "datum target"}};

// The search stops at the first entry of a type, so a second entry for the same type would not be
// reached. New subtypes belong in the array of the existing entry.
constexpr std::array kTypes = {
    TypeNames{"QVEX_QAN_Datum", kDatums},
    TypeNames{"QVEX_QAN_SizeAndDimension", kDimensions, "general dimension"},
    TypeNames{"QVEX_QAN_Form", kForms},
    TypeNames{"QVEX_QAN_Orientation", kOrientations},
    TypeNames{"QVEX_QAN_Position", kPositions, "position"},
    TypeNames{"QVEX_QAN_RunOut", kRunOuts},
    TypeNames{"QVEX_QAN_NonSemantic", kNonSemantic},
};

std::optional<std::string_view> NameOf(const AnnotationType& type) {
  for (const TypeNames& names : kTypes) {
    if (names.type != type.type) continue;
    for (const SubtypeName& subtype : names.subtypes) {
      if (subtype.subtype == type.subtype) return subtype.name;
    }
    // The type matched but no subtype did. An unlisted subtype of QVEX_QAN_Position yields
    // "position", whereas one of QVEX_QAN_Form yields nullopt, as that entry has no fallback.
    return names.any_other;
  }
  return std::nullopt;
}

}  // namespace

// The name is assigned in either case, and "general tolerance" is ambiguous:
// QVEX_QAN_SUBTYPE_PatternLocation under QVEX_QAN_Form gives it with 0, an unknown type gives it
// with -1. Callers that care have to test the result, not the name.
int ComputeAnnoType(const AnnotationType& type, VRNUnicodeString& name) {
  const std::optional<std::string_view> known = NameOf(type);
  name = known.value_or("general tolerance");
  return known ? 0 : -1;
}

}  // namespace pelorin::pmi
