#pragma once

#include <string_view>

#include "host/sdai/model.h"

namespace pelorin {

// Whether the model's schema has the entity. If not, the message with that key tells the user what
// is lost: once, however many files the command writes.
bool SchemaHolds(SdaiModel& model, SdaiString entity, std::string_view loss_key);

}  // namespace pelorin
