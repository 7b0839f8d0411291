/*
 * Reads a measure whose AREA_UNIT has one element, the centimetre to the power 2, and expects 3 of
 * them to become 3 * 10 * 10 = 300 square millimetres.
 */
#include <gtest/gtest.h>

#include "host/step/units.h"
#include "support/exchange_text.h"

namespace pelorin {
namespace {

TEST(AreaUnit, IsADerivedUnitInTheThirdEditionOfAp214) {
  const ReadFile file = ReadData(
      "#1=MEASURE_WITH_UNIT(AREA_MEASURE(3.),#2);#2=AREA_UNIT((#3));"
      "#3=DERIVED_UNIT_ELEMENT(#4,2.);#4=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.CENTI.,.METRE.));",
      StepEdition::kAp214e3);
  const Quantity area = VRNSTEPToolsUnit::ReadSdaiMeasureWithUnit(&file[1]).value();
  EXPECT_EQ(area.kind, UnitKind::kArea);
  EXPECT_DOUBLE_EQ(area.value, 300);
}

}  // namespace
}  // namespace pelorin
