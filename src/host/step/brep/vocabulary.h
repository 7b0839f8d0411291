// The words by which a model says the codes of exact geometry, for reading and writing alike.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "host/geometry/shape.h"
#include "host/sdai/instance.h"

namespace pelorin::brep {

// One word for each value of `Code`, in the order of the values.
template <class Code, size_t kCount>
struct Vocabulary {
  // A word's index is its enumerator's value, so the enumeration must count from 0 without gaps.
  std::array<SdaiString, kCount> words;

  // The index is not checked: a code beyond the last word would read past the array.
  constexpr SdaiString operator[](Code code) const { return words[static_cast<size_t>(code)]; }
  SdaiEnum Item(Code code) const { return SdaiEnum((*this)[code].View()); }

  // Where the words are the items of an enumeration.
  Code OfItem(SdaiPrimitiveH value, Code otherwise) const {
    // The words are compared as text, and the position found becomes the code. "CONICAL_SURF"
    // stands at index 2 of kSurfaceForms, so it gives the SurfaceForm of value 2.
    const auto found = std::ranges::find(words, value.AsEnumeration(), &SdaiString::View);
    return found == words.end() ? otherwise : static_cast<Code>(found - words.begin());
  }
  // Where they are entities: the last one that the instance is a kind of.
  std::optional<Code> OfInstance(const SdaiAppInstance& instance) const {
    // Testing and then decrementing lets an unsigned counter run down to 0 without wrapping: four
    // words are tried as 3, 2, 1, 0. Going backwards lets a subtype win, provided that it is
    // listed after its supertypes.
    for (size_t code = kCount; code-- > 0;) {
      if (instance.IsKindOf(words[code])) return static_cast<Code>(code);
    }
    return std::nullopt;
  }
};

// The size is taken from the number of words, and nothing here compares it with the enumeration. A
// new enumerator needs its word at the same position.
template <class Code, class... Words>
constexpr Vocabulary<Code, sizeof...(Words)> WordsFor(const Words&... words) {
  return {{SdaiString(words)...}};
}

inline constexpr auto kCurveForms =
    WordsFor<geometry::CurveForm>("POLYLINE_FORM", "CIRCULAR_ARC", "ELLIPTIC_ARC", "PARABOLIC_ARC",
                                  "HYPERBOLIC_ARC", "UNSPECIFIED");
inline constexpr auto kSurfaceForms = WordsFor<geometry::SurfaceForm>(
    "PLANE_SURF", "CYLINDRICAL_SURF", "CONICAL_SURF", "SPHERICAL_SURF", "TOROIDAL_SURF",
    "SURF_OF_REVOLUTION", "RULED_SURF", "GENERALISED_CONE", "QUADRIC_SURF",
    "SURF_OF_LINEAR_EXTRUSION", "UNSPECIFIED");
inline constexpr auto kKnotTypes = WordsFor<geometry::KnotType>(
    "UNIFORM_KNOTS", "QUASI_UNIFORM_KNOTS", "PIECEWISE_BEZIER_KNOTS", "UNSPECIFIED");
inline constexpr auto kTrimPreferences =
    WordsFor<geometry::TrimPreference>("CARTESIAN", "PARAMETER", "UNSPECIFIED");
inline constexpr auto kTransitions = WordsFor<geometry::Transition>(
    "DISCONTINUOUS", "CONTINUOUS", "CONT_SAME_GRADIENT", "CONT_SAME_GRADIENT_SAME_CURVATURE");
inline constexpr auto kSurfaceCurveMasters =
    WordsFor<geometry::SurfaceCurveMaster>("CURVE_3D", "PCURVE_S1", "PCURVE_S2");

// This list, its surface counterpart and the two rational lists are all indexed by SplineKind, so
// a change of order in one has to be made in all four.
inline constexpr auto kSplineCurves = WordsFor<geometry::SplineKind>(
    "B_SPLINE_CURVE_WITH_KNOTS", "UNIFORM_CURVE", "QUASI_UNIFORM_CURVE", "BEZIER_CURVE");
// A rational surface is also a kind of one of these, so OfInstance finds its spline kind here
// without the joined names.
inline constexpr auto kSplineSurfaces = WordsFor<geometry::SplineKind>(
    "B_SPLINE_SURFACE_WITH_KNOTS", "UNIFORM_SURFACE", "QUASI_UNIFORM_SURFACE", "BEZIER_SURFACE");
// Each entry names an instance made of two entities, joined by a plus sign. The names within an
// entry are in alphabetical order, as Part 21 orders the parts of such an instance, which is why
// RATIONAL_B_SPLINE_CURVE comes first in just one of them.
inline constexpr auto kRationalCurves = WordsFor<geometry::SplineKind>(
    "B_SPLINE_CURVE_WITH_KNOTS+RATIONAL_B_SPLINE_CURVE", "RATIONAL_B_SPLINE_CURVE+UNIFORM_CURVE",
    "QUASI_UNIFORM_CURVE+RATIONAL_B_SPLINE_CURVE", "BEZIER_CURVE+RATIONAL_B_SPLINE_CURVE");
inline constexpr auto kRationalSurfaces = WordsFor<geometry::SplineKind>(
    "B_SPLINE_SURFACE_WITH_KNOTS+RATIONAL_B_SPLINE_SURFACE",
    "RATIONAL_B_SPLINE_SURFACE+UNIFORM_SURFACE", "QUASI_UNIFORM_SURFACE+RATIONAL_B_SPLINE_SURFACE",
    "BEZIER_SURFACE+RATIONAL_B_SPLINE_SURFACE");
// Each entity here is a subtype of the one before it. An outer boundary curve matches all four
// words, and the backward search of OfInstance gives it index 3 and not 0.
inline constexpr auto kCompositeCurves = WordsFor<geometry::CompositeKind>(
    "COMPOSITE_CURVE", "COMPOSITE_CURVE_ON_SURFACE", "BOUNDARY_CURVE", "OUTER_BOUNDARY_CURVE");
// The general SURFACE_CURVE stands first because the other three are kinds of it. Placed last, it
// would match before any of them.
inline constexpr auto kSurfaceCurves = WordsFor<geometry::SurfaceCurveKind>(
    "SURFACE_CURVE", "SEAM_CURVE", "INTERSECTION_CURVE", "BOUNDED_SURFACE_CURVE");
inline constexpr auto kFaces =
    WordsFor<geometry::FaceKind>("ADVANCED_FACE", "FACE_SURFACE", "FACE");
inline constexpr auto kShells =
    WordsFor<geometry::ShellKind>("CLOSED_SHELL", "OPEN_SHELL", "CONNECTED_FACE_SET");
// None of these is a kind of another, so their order has only to follow the enumerators.
inline constexpr auto kWires =
    WordsFor<geometry::WireKind>("CONNECTED_EDGE_SET", "WIRE_SHELL", "VERTEX_SHELL");

}  // namespace pelorin::brep
