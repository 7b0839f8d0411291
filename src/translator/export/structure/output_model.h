// The model of one file while it is being written, and the skeleton that every file has.
#pragma once

#include <cstdint>
#include <memory>

#include "host/document/product.h"
#include "translator/export/structure/geometric_context.h"

namespace pelorin {

class SdaiRepo;

// What stands for one product in a model.
struct ProductInstances {
  SdaiAppInstance* definition = nullptr;      // PRODUCT_DEFINITION
  SdaiAppInstance* shape = nullptr;           // PRODUCT_DEFINITION_SHAPE
  SdaiAppInstance* representation = nullptr;  // SHAPE_REPRESENTATION
  SdaiAppInstance* context = nullptr;         // that representation's
};

// A file that a product definition names directly, and not by an external reference.
struct AssociatedDocument {
  VRNUnicodeString file_name;
  std::string_view data_type;
  std::string_view description;
};

enum class FileRoot : std::uint8_t {
  kAssembly,
  kPart,
  kStub,  // stands for a native part, and has no administrative data
};

class OutputModel {
 public:
  // Opens a model in the schema to write, with its contexts, its units and the root product.
  // Throws VRNError.
  OutputModel(SdaiRepo& repository, VRNProduct& root, FileRoot kind);

  SdaiModel& Model() const { return *model_; }
  const ProductInstances& Root() const { return root_; }
  SdaiAppInstance* ApplicationContext() const { return application_context_; }
  // Null in AP203 edition 1, which has a MECHANICAL_CONTEXT in its place.
  SdaiAppInstance* ProductContext() const;

  // Another product, under that id, with a shape that is still empty and a context of its own.
  ProductInstances AddProduct(VRNProduct& product, std::string_view id, ShapeLocation location,
                              const std::optional<AssociatedDocument>& document = {});

  // Completes the model, writes the file and deletes the model. Throws VRNError.
  void CloseSDAIModel(std::string_view path);

 private:
  struct ModelDeleter {
    SdaiRepo* repository;
    void operator()(SdaiModel* model) const;
  };

  void WriteApplicationContexts();
  SdaiAppInstance* WriteProduct(const ProductProperties& properties, std::string_view id);
  ProductInstances WriteDefinition(SdaiAppInstance* formation, std::string_view id,
                                   ShapeLocation location,
                                   const std::optional<AssociatedDocument>& document);
  void ClassifyOccurrences();

  std::unique_ptr<SdaiModel, ModelDeleter> model_;
  SdaiAppInstance* application_context_ = nullptr;
  SdaiAppInstance* product_context_ = nullptr;
  SdaiAppInstance* definition_context_ = nullptr;
  SdaiAppInstance* part_category_ = nullptr;
  SdaiAppInstance* assembly_category_ = nullptr;    // only in the file of an assembly
  SdaiAppInstance* security_assignment_ = nullptr;  // only with administrative data
  SdaiAppInstance* root_product_ = nullptr;
  SiUnits units_;
  ProductInstances root_;
};

}  // namespace pelorin
