// What a file says about the look of its items. Each model has tables of its own, built when they
// are first needed and freed with it, so files may nest and nothing has to be opened or closed.
// When colours and layers are not imported, only visibility and SetPropertieImport fill them.
#pragma once

#include <cstdint>
#include <span>

#include "host/document/style.h"
#include "host/sdai/sdai.h"

namespace pelorin {

// The style of a geometric item or, for a NEXT_ASSEMBLY_USAGE_OCCURRENCE, that occurrence's own.
// An over-riding style wins over a plain one. Null when there is none; valid as long as the model.
const Style* GetPropertieImport(SdaiModel& model, std::int64_t instance_number);
const Style* GetPropertieImport(const SdaiAppInstance* instance);
// Replaces the item's style.
void SetPropertieImport(const SdaiAppInstance& item, const Style& style);

// Hidden is what an INVISIBILITY names, itself or by its styled item, representation or layer; and
// an occurrence whose styled items it names.
struct VRNStepImpVisibilityMngr {
  static bool IsVisible(SdaiModel& model, std::int64_t instance_number);
  static void UpdateVisibility(SdaiModel& model, std::int64_t instance_number, bool visible);
};

// An item of a shape, and the number of an instance that it was read from.
struct ItemSource {
  geometry::ItemId item;
  std::int64_t instance_number = 0;
};

// The styles, visibility, layers and groups of one part's items, in time that grows with their
// number. An item may be listed with several instances, such as its representation and then its
// own: the later style wins.
Presentation ReadPresentation(SdaiModel& model, std::span<const ItemSource> items);

}  // namespace pelorin
