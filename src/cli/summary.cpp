/*
 * Renders a Summary either as text for a reader or as one line of JSON. The text is a tree of the
 * products, drawn by recursion, followed by a table of totals; the JSON flattens the same
 * structure into an array whose entries refer to each other by index. Both resolve a child through
 * ProductOf and recognise a product used more than once by its address, so its children are
 * written out once. Counts at their limit and the test for a volume are shared too, but the text
 * leaves out zero counts that the JSON states.
 */
#include "cli/summary.h"

#include <fmt/core.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "cli/terminal.h"
#include "host/base/files.h"

namespace pelorin::cli {
namespace {

using Json = nlohmann::ordered_json;

// Any status other than none and passed reads as "failed".
std::string_view Word(ValidationStatus status) {
  if (status == ValidationStatus::kNone) return "none";
  return status == ValidationStatus::kPassed ? "passed" : "failed";
}

// An instance whose file is missing stands for its product.
VRNProduct& ProductOf(VRNProduct& instance) {
  // Two uses of one loaded product give the same address, by which TreeDrawing and Products tell
  // repeats. An instance without a reference product stands for itself.
  VRNProduct* const reference = instance.GetReferenceProduct();
  return reference ? *reference : instance;
}

// An instance that reaches this point has no product to ask for a part number, so its id comes
// from the path that it refers to.
std::string IdOf(VRNProduct& product) {
  return product.IsInstance() ? VRNSplitPath(product.GetOccurrence().reference_path).name
                              : product.GetPartNumber();
}

// Draws the children of each product once, however often it is used.
class TreeDrawing {
 public:
  explicit TreeDrawing(VRNProduct& root) : text_(Printable(IdOf(root)) + '\n') { Draw(root, ""); }

  const std::string& Text() const { return text_; }

 private:
  void Draw(VRNProduct& parent, const std::string& margin) {
    for (const VRNIProduct_var& child : parent.GetChildren()) {
      // Compares addresses, not handles, so GetChildren must return the same list by reference at
      // each call.
      const bool last = &child == &parent.GetChildren().back();
      VRNProduct& product = ProductOf(*child);
      // A product without children is never marked: a bolt used four times gives four plain lines,
      // while a sub-assembly used twice is expanded once and then noted "as above".
      const bool repeated = !product.GetChildren().empty() && !drawn_.insert(&product).second;
      const std::string_view name = Trim(child->GetOccurrence().name);
      text_ += Concat(margin, last ? "└─ " : "├─ ", Printable(IdOf(product)));
      if (!name.empty()) text_ += Concat(" (", Printable(name), ')');
      text_ += !product.MissingFile().empty() ? ", missing\n" : repeated ? ", as above\n" : "\n";
      // The margin grows by three columns a level; the bar continues only while the parent has
      // further children to draw.
      if (!repeated) Draw(product, margin + (last ? "   " : "│  "));
    }
  }

  std::string text_;
  std::unordered_set<const VRNProduct*> drawn_;
};

Json Coordinates(const VRNMathVector& v) { return {v.x, v.y, v.z}; }

Json Placement(const VRNMathTransformation& placement) {
  // One flat array: the matrix's coefficients in the host's order, then the x, y and z of the
  // translation.
  Json numbers = placement.GetMatrix().GetCoef();
  for (const Json& coordinate : Coordinates(placement.GetVector())) numbers.push_back(coordinate);
  return numbers;
}

Json Products(VRNProduct& root) {
  std::vector<VRNProduct*> products{&root};
  std::unordered_map<const VRNProduct*, size_t> indexes{{&root, 0}};
  Json rows = Json::array();
  // The number of finished rows is also the index of the next product to write, so the loop ends
  // when each product found has its row.
  while (rows.size() < products.size()) {
    VRNProduct& product = *products[rows.size()];
    Json children = Json::array();
    for (const VRNIProduct_var& child : product.GetChildren()) {
      // The index is the list's size before the push, so it matches the row written later. Under a
      // root with children A, B, A the entries refer to 1, 2 and 1.
      const auto [entry, is_new] = indexes.emplace(&ProductOf(*child), products.size());
      if (is_new) products.push_back(&ProductOf(*child));
      Json& row = children.emplace_back();
      row["name"] = child->GetOccurrence().name;
      row["product"] = entry->second;
      row["placement"] = Placement(child->GetOccurrence().placement);
    }
    Json& row = rows.emplace_back();
    row["id"] = IdOf(product);
    row["name"] = product.Properties().name;
    if (!product.MissingFile().empty()) row["missing_file"] = product.MissingFile();
    row["children"] = std::move(children);
  }
  return rows;
}

// A count stops at the largest number that it holds, so at that number all that is known is that it
// passed the one below.
constexpr std::uint64_t kCountLimit = std::numeric_limits<std::uint64_t>::max();

std::string CountText(std::uint64_t count) {
  return count == kCountLimit ? fmt::format("more than {}", kCountLimit - 1)
                              : std::to_string(count);
}

// At the limit the value becomes a string, so a consumer must accept both types.
Json CountJson(std::uint64_t count) {
  return count == kCountLimit ? Json(CountText(count)) : Json(count);
}

// A mesh encloses no volume that the host measures.
bool HasVolume(const Counts& counts) { return counts.solids > 0; }

// Without the sign that rounding leaves on a tiny negative number.
double Rounded(double value) { return std::round(value * 1000) / 1000 + 0.0; }

}  // namespace

std::string AsText(const Summary& summary) {
  std::string text = TreeDrawing(summary.document.RootProduct()).Text() + '\n';
  const auto line = [&](std::string_view label, const auto& value) {
    // Labels are padded to 13 columns, two more than the longest, "annotations" and "saved views",
    // needs.
    text += fmt::format("{:<13}{}\n", label, value);
  };
  const Counts& counts = summary.counts;
  line("solids", CountText(counts.solids));
  line("faces", CountText(counts.faces));
  if (counts.triangles > 0) line("triangles", CountText(counts.triangles));
  if (counts.annotations > 0) line("annotations", CountText(counts.annotations));
  if (counts.saved_views > 0) line("saved views", CountText(counts.saved_views));
  if (const auto& mass = summary.mass) {
    if (HasVolume(counts)) line("volume", fmt::format("{:.3f} mm³", mass->volume));
    line("area", fmt::format("{:.3f} mm²", mass->area));
    // A coordinate of -0.0004 would print as -0.000; Rounded turns it into plain 0 first.
    line("centroid", fmt::format("({:.3f}, {:.3f}, {:.3f}) mm", Rounded(mass->centroid.x),
                                 Rounded(mass->centroid.y), Rounded(mass->centroid.z)));
    line("validation", Word(summary.validation));
  }
  return text;
}

std::string AsJson(const Summary& summary) {
  const Counts& counts = summary.counts;
  // The ordered JSON type keeps keys as inserted, so the order of these statements is the order of
  // the output.
  Json object;
  object["type"] = summary.document.GetType();
  object["products"] = Products(summary.document.RootProduct());
  Json totals{{"solids", CountJson(counts.solids)},
              {"faces", CountJson(counts.faces)},
              {"triangles", CountJson(counts.triangles)},
              {"annotations", CountJson(counts.annotations)},
              {"saved_views", CountJson(counts.saved_views)}};
  if (const auto& mass = summary.mass) {
    // Measures go out unrounded here, unlike in AsText.
    if (HasVolume(counts)) totals["volume"] = mass->volume;
    totals["area"] = mass->area;
    totals["centroid"] = Coordinates(mass->centroid);
  }
  object["totals"] = std::move(totals);
  object["validation"] = Word(summary.validation);
  // Bytes that are not valid UTF-8 are replaced, since by default dump would throw on them.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

}  // namespace pelorin::cli
