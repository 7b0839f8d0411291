// What the PMI reader asks of draughting models and the presentations of annotations.
#pragma once

#include <optional>
#include <vector>

#include "host/sdai/sdai.h"

namespace pelorin {

// Any context will do when none is given.
bool IsInContext(const SdaiAppInstance* representation, const SdaiAppInstance* context);

// The unnamed draughting models of the context, in extent order: named ones are saved views.
std::vector<const SdaiAppInstance*> AnnotationModels(const SdaiModel& model,
                                                     const SdaiAppInstance* context);

// A plane that holds only placeholders for annotations still to be placed.
bool IsAnnotationPlaneOfPlaceHolder(const SdaiAppInstance& plane);
bool IsDraughtingCalloutOfPlaceHolder(const SdaiAppInstance& callout);

// A geometric curve set or a tessellated geometric set: what presents an annotation.
bool IsPresentationSet(const SdaiAppInstance* item);
// The ELEMENTS of a set, or its CHILDREN; nothing when it has neither.
std::optional<SdaiAggrInstance> ElementsOf(const SdaiAppInstance* set);

}  // namespace pelorin
