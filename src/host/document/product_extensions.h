// What a fuller host can do with its products and documents, through extensions of their late
// types. This host registers none: its products are always loaded, and none of them is light.
#pragma once

#include "host/document/document.h"

namespace pelorin {

// How much of a product is in memory.
enum class WorkMode : std::uint8_t {
  kVisuMode,  // its picture alone
  kProdMode,  // its properties and its structure too
  kEditMode,  // everything
};

constexpr std::string_view NameOf(WorkMode mode) {
  if (mode == WorkMode::kVisuMode) return "VisuMode";
  return mode == WorkMode::kProdMode ? "ProdMode" : "EditMode";
}

// Extends "Product".
class VRNIPrdWorkMode : public virtual VRNBaseUnknown {
 public:
  virtual WorkMode GetWorkMode() = 0;
  virtual void ChangeWorkMode(WorkMode mode) = 0;
};

// Extends "Product": an instance whose geometry is made on demand, and is its own.
class VRNIDXConvertLightObjectOnInstance : public virtual VRNBaseUnknown {
 public:
  virtual bool IsLight() = 0;
  // A new part document; null when it cannot be made.
  virtual VRNDocument_var GetGeometry() = 0;
};

// Extends a light object's document, when its bodies come only on request.
class VRNIVisuBodyContainer : public virtual VRNBaseUnknown {
 public:
  virtual void LoadBodies() = 0;
};

// Extends "model", the documents of the previous generation.
class VRNIConvertEntity : public virtual VRNBaseUnknown {
 public:
  // Fills a new part document. After a VRNError the part keeps what was converted until then.
  virtual void ConvertInto(VRNDocument& part) = 0;
};

}  // namespace pelorin
