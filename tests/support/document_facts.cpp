/*
 * Turns a product tree into sorted lines of text. DocumentFacts starts a Teller at the root; it
 * walks down through the children, adds lines for products, looks and occurrences as the options
 * ask, and collects them in one list. Sorting at the end makes the result independent of the order
 * of the walk.
 */
#include "support/document_facts.h"

#include <algorithm>
#include <optional>
#include <set>

#include "host/base/text.h"
#include "host/document/exact_part.h"

namespace pelorin {
namespace {

std::string ColourText(const std::optional<Colour>& colour) {
  return colour ? Concat(colour->red, ' ', colour->green, ' ', colour->blue) : "none";
}

std::string PlacementText(const VRNMathTransformation& placement) {
  std::string text;
  for (const double value : placement.GetMatrix().GetCoef()) text += FormatFixed(value, 4) + ' ';
  const VRNMathVector& t = placement.GetVector();
  return text + Concat(FormatFixed(t.x, 4), ' ', FormatFixed(t.y, 4), ' ', FormatFixed(t.z, 4));
}

class Teller {
 public:
  explicit Teller(const FactsToTell& tell) : tell_(tell) {}

  void Tell(VRNProduct& product) {
    // A product is marked before its children are visited, so a part used twice adds its own lines
    // once, while each use still gets an occurrence line from its parent.
    if (!seen_.insert(&product).second) return;
    const std::string& id = product.GetPartNumber();
    facts.push_back(Concat("product ", id, " named ", product.Properties().name));
    const VRNDocument* shape = product.GetShapeDocument();
    if (tell_.part_looks && shape && shape->content.exact) {
      const Presentation& looks = shape->content.exact->presentation;
      for (const ItemStyle& style : looks.styles) {
        facts.push_back(Concat(id, " has item ", style.item.ToInt(), " in ",
                               ColourText(style.style.MainColour())));
      }
      for (const ItemCollection& layer : looks.layers) {
        facts.push_back(Concat(id, " has ", layer.items.size(), " items on layer ", layer.name));
      }
    }
    int position = 0;
    // The position starts at 1 in each parent and is part of the line, so a changed order of
    // children still shows after sorting.
    for (const VRNIProduct_var& child : product.GetChildren()) {
      const Occurrence& occurrence = child->GetOccurrence();
      std::string fact =
          Concat(id, ' ', ++position, ": ", occurrence.name, " of ", child->GetPartNumber());
      if (tell_.occurrence_colours) fact += ColourText(occurrence.colour);
      if (tell_.placements) fact += " at " + PlacementText(occurrence.placement);
      facts.push_back(std::move(fact));
      Tell(*child->GetReferenceProduct());
    }
  }

  std::vector<std::string> facts;

 private:
  // Held by reference, so the options must outlive the Teller.
  const FactsToTell& tell_;
  std::set<const VRNProduct*> seen_;
};

}  // namespace

std::vector<std::string> DocumentFacts(VRNDocument& document, const FactsToTell& tell) {
  Teller teller(tell);
  teller.Tell(document.RootProduct());
  std::ranges::sort(teller.facts);
  // The facts are a member, not a local variable, so without the move they would be copied.
  return std::move(teller.facts);
}

}  // namespace pelorin
