// The host's SDAI runtime (ISO 10303-22 data access): all that a reader or writer of models needs.
//
//   for (SdaiAppInstance* definition : model->GetEntityExtent("PRODUCT_DEFINITION"))
//     ids.push_back(definition->GetAttr("FORMATION").GetAttr("OF_PRODUCT").GetAttr("ID").Text());
//
//   SdaiAppInstance* up =
//       Make(model, "DIRECTION").Set("NAME", " ").Set("DIRECTION_RATIOS", {0., 0., 1.});
//
// Files are read and written through part21.h; dictionaries register through
// dictionary_repository.h.
#pragma once

#include "host/sdai/builder.h"        // IWYU pragma: export
#include "host/sdai/instance.h"       // IWYU pragma: export
#include "host/sdai/model.h"          // IWYU pragma: export
#include "host/sdai/primitive.h"      // IWYU pragma: export
#include "host/sdai/session.h"        // IWYU pragma: export
#include "host/sdai/unknown_items.h"  // IWYU pragma: export
#include "host/sdai/value.h"          // IWYU pragma: export
