#include "host/document/document_mesh.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "host/document/exact_mesh.h"
#include "host/document/product.h"
#include "host/geometry/checks.h"

namespace pelorin {
namespace {

// The deepest structure that an import keeps, of parts whose maps nest as deep as a shape may,
// makes a tree that a mesh file holds.
static_assert(2 * kMaxAssemblyDepth + geometry::kMaxNesting + 2 <= MeshTree::kMaxDepth);

// Children come after their parents in a mesh tree. Products are therefore given their nodes in
// an order where each comes after every product that places it.
class DocumentMesher {
 public:
  explicit DocumentMesher(const MeshingProgress& meshing) : meshing_(meshing) {}

  MeshTree Make(VRNProduct& root) && {
    Order(root);
    std::ranges::reverse(order_);
    if (meshing_) CountPartsToMesh();
    for (VRNProduct* const product : order_) AddProduct(*product);
    for (const auto& [instance, product] : links_) {
      tree_.nodes[instance].children.push_back(product_nodes_.at(product));
    }
    if (tree_.bodies.empty()) return {};
    tree_.roots.push_back(product_nodes_.at(order_.front()));
    return std::move(tree_);
  }

 private:
  // A product placed in several places is one, unless its instance has children of its own.
  static VRNProduct* KeyOf(VRNProduct& product) {
    VRNProduct* const reference = product.GetReferenceProduct();
    const bool shared =
        reference && reference->GetChildren().data() == product.GetChildren().data();
    return shared ? reference : &product;
  }

  // Post-order; a product that contains itself is not entered again.
  void Order(VRNProduct& product) {
    VRNProduct* const key = KeyOf(product);
    if (!visited_.insert(key).second) return;
    on_path_.insert(key);
    for (const VRNIProduct_var& child : product.GetChildren()) {
      if (child->GetReferenceProduct() && !on_path_.contains(KeyOf(*child))) Order(*child);
    }
    on_path_.erase(key);
    order_.push_back(key);
  }

  static bool IsToMesh(const VRNDocument& shape) {
    return !shape.content.mesh && shape.content.exact;
  }

  void CountPartsToMesh() {
    std::unordered_set<const VRNDocument*> shapes;
    for (VRNProduct* const product : order_) {
      const VRNDocument* const shape = product->GetShapeDocument();
      if (shape && IsToMesh(*shape)) shapes.insert(shape);
    }
    to_mesh_ = static_cast<int>(shapes.size());
  }

  void AddProduct(VRNProduct& product) {
    const auto index = static_cast<std::uint32_t>(tree_.nodes.size());
    product_nodes_[&product] = index;
    tree_.nodes.push_back({.name = product.GetPartNumber()});
    if (VRNDocument* const shape = product.GetShapeDocument()) {
      AddShape(index, *shape, product.GetPartNumber());
    }
    // A product that already has its node contains this one: the instance is where a cycle was cut.
    for (const VRNIProduct_var& child : product.GetChildren()) {
      if (child->GetReferenceProduct() && !product_nodes_.contains(KeyOf(*child))) {
        AddInstance(index, *child);
      }
    }
  }

  void AddInstance(std::uint32_t parent, VRNProduct& instance) {
    const Occurrence& occurrence = instance.GetOccurrence();
    const auto index = static_cast<std::uint32_t>(tree_.nodes.size());
    MeshNode& node = tree_.nodes.emplace_back();
    node.name = occurrence.name;
    node.placement = occurrence.placement;
    node.shown = occurrence.shown;
    if (occurrence.colour) node.style = SurfaceStyle{*occurrence.colour};
    tree_.nodes[parent].children.push_back(index);
    links_.emplace_back(index, KeyOf(instance));
  }

  // The shape's nodes are copied below the product's node; its bodies are shared by all products
  // that show that shape.
  void AddShape(std::uint32_t parent, VRNDocument& shape, std::string_view part) {
    const MeshTree* const mesh = MeshOf(shape, part);
    if (!mesh || mesh->IsEmpty()) return;
    auto [first_body, added] =
        body_offsets_.try_emplace(&shape, static_cast<std::uint32_t>(tree_.bodies.size()));
    if (added) tree_.bodies.insert(tree_.bodies.end(), mesh->bodies.begin(), mesh->bodies.end());
    const auto first_node = static_cast<std::uint32_t>(tree_.nodes.size());
    for (MeshNode node : mesh->nodes) {
      if (node.body) *node.body += first_body->second;
      for (std::uint32_t& child : node.children) child += first_node;
      tree_.nodes.push_back(std::move(node));
    }
    for (const std::uint32_t root : mesh->roots) {
      tree_.nodes[parent].children.push_back(root + first_node);
    }
  }

  const MeshTree* MeshOf(VRNDocument& shape, std::string_view part) {
    if (shape.content.mesh) return shape.content.mesh.get();
    if (!shape.content.exact) return nullptr;
    auto& made = made_[&shape];
    // As hidden occurrences, hidden bodies are kept in nodes that are not shown.
    if (!made) {
      if (meshing_) meshing_(meshed_, to_mesh_, part);
      made =
          std::make_unique<MeshTree>(MeshOfExactPart(*shape.content.exact, HiddenBodies::kHidden));
      ++meshed_;
    }
    return made.get();
  }

  const MeshingProgress& meshing_;
  int to_mesh_ = 0;
  int meshed_ = 0;
  MeshTree tree_;
  std::vector<VRNProduct*> order_;
  std::unordered_set<VRNProduct*> visited_;
  std::unordered_set<VRNProduct*> on_path_;
  std::unordered_map<VRNProduct*, std::uint32_t> product_nodes_;
  // Instance nodes, and the product that each places.
  std::vector<std::pair<std::uint32_t, VRNProduct*>> links_;
  std::unordered_map<const VRNDocument*, std::uint32_t> body_offsets_;
  std::unordered_map<const VRNDocument*, std::unique_ptr<MeshTree>> made_;
};

}  // namespace

MeshTree MeshOfDocument(VRNDocument& document, const MeshingProgress& meshing) {
  return DocumentMesher(meshing).Make(document.RootProduct());
}

}  // namespace pelorin
