// The configuration-management data that AP203 edition 1 demands of every design. The host has
// none to give, so all but the date are placeholders.
#pragma once

namespace pelorin {

class SdaiAppInstance;
class SdaiModel;

// The present time, in UTC, as a DATE_AND_TIME.
SdaiAppInstance* SetTimeAndDate(SdaiModel& model);

struct AdministeredDesign {
  SdaiAppInstance* product = nullptr;
  SdaiAppInstance* formation = nullptr;
  SdaiAppInstance* definition = nullptr;
  SdaiAppInstance* date_and_time = nullptr;
};

// Gives the CC_DESIGN_SECURITY_CLASSIFICATION, whose ITEMS are to take every occurrence too.
SdaiAppInstance* GenerateCC1AData(SdaiModel& model, const AdministeredDesign& design);

}  // namespace pelorin
