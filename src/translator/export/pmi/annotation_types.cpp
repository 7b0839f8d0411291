#include <array>

#include "translator/export/pmi/pmi_exporter.h"

namespace pelorin {
namespace {

struct TypeName {
  std::string_view type;
  std::string_view subtype;  // empty: any other
  std::string_view name;
};

constexpr std::string_view kDimension = "QVEX_QAN_SizeAndDimension";
constexpr std::string_view kPosition = "QVEX_QAN_Position";

// The first row that matches decides.
constexpr std::array kNames = {
    TypeName{"QVEX_QAN_Datum", "QVEX_QAN_SUBTYPE_DatumSimple", "datum"},
    TypeName{"QVEX_QAN_Datum", "QVEX_QAN_SUBTYPE_DatumTarget", "datum target"},
    TypeName{kDimension, "QVEX_QAN_SUBTYPE_AngularDimension", "angular dimension"},
    TypeName{kDimension, "QVEX_QAN_SUBTYPE_LinearDimension", "linear dimension"},
    TypeName{kDimension, "QVEX_QAN_SUBTYPE_OrientedAngularDimension", "angular dimension"},
    TypeName{kDimension, "QVEX_QAN_SUBTYPE_OrientedLinearDimension", "linear dimension"},
    TypeName{kDimension, "", "general dimension"},
    TypeName{"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Straightness", "straightness"},
    TypeName{"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Flatness", "flatness"},
    TypeName{"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Circularity", "circularity"},
    TypeName{"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Cylindricity", "cylindricity"},
    TypeName{"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_ProfileOfAnyLine", "profile of line"},
    TypeName{"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_ProfileOfASurface", "profile of surface"},
    TypeName{"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_PatternLocation", "general tolerance"},
    TypeName{"QVEX_QAN_Orientation", "QVEX_QAN_SUBTYPE_Angularity", "angularity"},
    TypeName{"QVEX_QAN_Orientation", "QVEX_QAN_SUBTYPE_Perpendicularity", "perpendicularity"},
    TypeName{"QVEX_QAN_Orientation", "QVEX_QAN_SUBTYPE_Parallelism", "parallelism"},
    TypeName{kPosition, "QVEX_QAN_SUBTYPE_Concentricity", "concentricity"},
    TypeName{kPosition, "QVEX_QAN_SUBTYPE_Symmetry", "symmetry"},
    TypeName{kPosition, "", "position"},
    TypeName{"QVEX_QAN_RunOut", "QVEX_QAN_SUBTYPE_TotalRunOut", "total runout"},
    TypeName{"QVEX_QAN_RunOut", "QVEX_QAN_SUBTYPE_CircularRunOut", "circular runout"},
    TypeName{"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_Roughness", "surface roughness"},
    TypeName{"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_Weld", "weld symbol"},
    TypeName{"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_Text", "label"},
    TypeName{"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_FlagNote", "note"},
    TypeName{"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_CoordinateDimension", "ordinate dimension"},
    TypeName{"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_GeometricTolerance", "general tolerance"},
    TypeName{"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_DatumSimple", "datum"},
    TypeName{"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_DatumTarget", "datum target"},
};

}  // namespace

int VRNQANtoStep::ComputeAnnoType(const AnnotationType& type, VRNUnicodeString& name) {
  for (const TypeName& row : kNames) {
    if (row.type == type.type && (row.subtype.empty() || row.subtype == type.subtype)) {
      name = row.name;
      return 0;
    }
  }
  name = "general tolerance";
  return -1;
}

}  // namespace pelorin
