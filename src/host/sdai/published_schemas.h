// Where the compiled dictionaries differ from the published schemas, which real files follow.
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "host/sdai/editions.h"

namespace pelorin {

class SdaiEntity;
class SdaiSchema;

// Puts parameters in their published order, and declares what files use and the dictionary drops.
void AmendToPublishedSchema(SdaiSchema& schema);

// Knows the attributes that a subtype redeclares as derived, for which a file has "*".
class DerivedPositions {
 public:
  explicit DerivedPositions(std::optional<StepEdition> edition) : edition_(edition) {}

  // One flag for each of the entity's attribute positions.
  const std::vector<bool>& Of(const SdaiEntity& entity);

 private:
  std::optional<StepEdition> edition_;
  std::unordered_map<const SdaiEntity*, std::vector<bool>> known_;
  // Files hold long runs of one entity; the map's entries stay where they are.
  const SdaiEntity* last_entity_ = nullptr;
  const std::vector<bool>* last_ = nullptr;
};

}  // namespace pelorin
