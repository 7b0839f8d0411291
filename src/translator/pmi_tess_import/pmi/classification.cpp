/*
 * Turns the name of an annotation into the type and subtype that the host knows, together with a
 * category number. ComputeAnnoType looks the lower-cased name up in a fixed table by exact match,
 * and several names may share one result.
 */
#include <algorithm>
#include <array>

#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

struct AnnotationClass {
  // Has to be in lower case, since the name is lowered before the comparison and a capital here
  // would never match.
  std::string_view key;
  std::string_view type;
  std::string_view subtype;
  int category;  // 2 datum, 1 dimension, 3 geometric tolerance, 0 no semantics
};

// The size has to equal the number of rows. A larger one would leave rows with an empty key at the
// end, and an empty name would then match and get category 0 instead of -1.
constexpr std::array<AnnotationClass, 28> kClasses = {{
    {"datum", "QVEX_QAN_Datum", "QVEX_QAN_SUBTYPE_DatumSimple", 2},
    {"datum target", "QVEX_QAN_Datum", "QVEX_QAN_SUBTYPE_DatumTarget", 2},
    {"linear dimension", "QVEX_QAN_SizeAndDimension", "QVEX_QAN_SUBTYPE_LinearDimension", 1},
    {"radial dimension", "QVEX_QAN_SizeAndDimension", "QVEX_QAN_SUBTYPE_LinearDimension", 1},
    {"diameter dimension", "QVEX_QAN_SizeAndDimension", "QVEX_QAN_SUBTYPE_LinearDimension", 1},
    {"curve dimension", "QVEX_QAN_SizeAndDimension", "QVEX_QAN_SUBTYPE_LinearDimension", 1},
    {"angular dimension", "QVEX_QAN_SizeAndDimension", "QVEX_QAN_SUBTYPE_AngularDimension", 1},
    {"general dimension", "QVEX_QAN_SizeAndDimension", "QVEX_QAN_SUBTYPE_BasicDim", 1},
    {"ordinate dimension", "QVEX_QAN_SizeAndDimension", "QVEX_QAN_SUBTYPE_BasicDim", 1},
    {"straightness", "QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Straightness", 3},
    {"flatness", "QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Flatness", 3},
    {"circularity", "QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Circularity", 3},
    {"cylindricity", "QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Cylindricity", 3},
    {"profile of line", "QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_ProfileOfAnyLine", 3},
    {"profile of surface", "QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_ProfileOfASurface", 3},
    {"angularity", "QVEX_QAN_Orientation", "QVEX_QAN_SUBTYPE_Angularity", 3},
    {"perpendicularity", "QVEX_QAN_Orientation", "QVEX_QAN_SUBTYPE_Perpendicularity", 3},
    {"parallelism", "QVEX_QAN_Orientation", "QVEX_QAN_SUBTYPE_Parallelism", 3},
    {"position", "QVEX_QAN_Position", "QVEX_QAN_SUBTYPE_Position", 3},
    {"concentricity", "QVEX_QAN_Position", "QVEX_QAN_SUBTYPE_Concentricity", 3},
    {"symmetry", "QVEX_QAN_Position", "QVEX_QAN_SUBTYPE_Symmetry", 3},
    {"total runout", "QVEX_QAN_RunOut", "QVEX_QAN_SUBTYPE_TotalRunOut", 3},
    {"circular runout", "QVEX_QAN_RunOut", "QVEX_QAN_SUBTYPE_CircularRunOut", 3},
    {"surface roughness", "QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_Roughness", 0},
    {"weld symbol", "QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_Weld", 0},
    {"label", "QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_Text", 0},
    {"note", "QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_FlagNote", 0},
    {"general tolerance", "QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_Noa", 0},
}};

}  // namespace

// "Total Runout" becomes "total runout" and gives QVEX_QAN_RunOut, QVEX_QAN_SUBTYPE_TotalRunOut
// and 3.
int VRNStepSdaiQAN::ComputeAnnoType(const VRNUnicodeString& name, VRNUnicodeString& type,
                                    VRNUnicodeString& subtype) {
  const VRNUnicodeString lower = ToLower(name);
  const auto found = std::ranges::find(kClasses, std::string_view(lower), &AnnotationClass::key);
  // An unknown name, or one with an extra blank, leaves `type` and `subtype` as they were. The
  // test has to be for -1, because 0 is a valid category.
  if (found == kClasses.end()) return -1;
  type = found->type;
  subtype = found->subtype;
  return found->category;
}

}  // namespace pelorin
