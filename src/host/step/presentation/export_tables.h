// The styled items, layers and groups that an export collects for a model, to write them at its
// end. The tables are the model's own and go with it, on every exit.
#pragma once

#include <functional>

#include "host/document/style.h"
#include "host/sdai/sdai.h"

namespace pelorin {

// From here on WritePresentation gives the model colours, curve styles, visibility and layers.
void AllocateColourExported(SdaiModel& model);
// Ends that, and writes the layers.
void DeleteColourExported(SdaiModel& model);

// The same for groups.
struct VRNStepGroups {
  static void InitExport(SdaiModel& model);
  static void CloseExport(SdaiModel& model);
};

// Where a part's items went. `instance` gives null for an item that was not written. `owner`, which
// may be empty, gives the shell or body whose style an item's own over-rides, or no item.
struct WrittenItems {
  std::function<SdaiAppInstance*(geometry::ItemId)> instance;
  std::function<geometry::ItemId(geometry::ItemId)> owner;
};

// Styles and hides one part's items, and enters them in the layers and groups.
void WritePresentation(SdaiModel& model, const Presentation& presentation,
                       const WrittenItems& written);

// Registers a styled item of a body or mesh, or of a curve or point. Both ignore null.
void Ajoute_ListOfSIBrep(SdaiAppInstance* styled_item);
void AjouteEdgeWireSI(SdaiAppInstance* styled_item);
// The first styled item that Ajoute_ListOfSIBrep was given for the item; null when there is none.
SdaiAppInstance* GetSIBrep(const SdaiAppInstance* item);

// Each writes one list as a MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION, unless it is
// empty, and empties it.
void CreateMDGPROfListOfSIFace(SdaiModel& model, const SdaiAppInstance* context);
void CreateMDGPROfListOfSIBrep(SdaiModel& model, const SdaiAppInstance* context);
void CreateMDGPROfListOfSIEdgeWire(SdaiModel& model, const SdaiAppInstance* context);

}  // namespace pelorin
