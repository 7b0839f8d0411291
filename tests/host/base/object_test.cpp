/*
 * Checks the component model through two small classes with one interface each. Var handles hold
 * the references, and Reader's counter of live instances shows when the last one lets go.
 * Registered objects make a class reachable by name or as an extension of a late type, so the
 * tests keep them in scope while they look classes up.
 */
#include "host/base/object.h"

#include <gtest/gtest.h>

#include "host/base/registry.h"

namespace pelorin {
namespace {

class Reading : public virtual VRNBaseUnknown {};
class Writing : public virtual VRNBaseUnknown {};

struct Reader final : Implements<Reader, Reading> {
  Reader() { ++alive; }
  ~Reader() override { --alive; }
  static inline int alive = 0;
};
struct Writer final : Implements<Writer, Writing> {};

TEST(ObjectModel, AComponentAnswersItsOwnInterfacesAndLivesUntilItsLastRelease) {
  Var<Reading> reading = New<Reader>();
  EXPECT_EQ(reading->IsA(), "Reader");
  EXPECT_TRUE(reading->IsAKindOf("Reading"));
  EXPECT_FALSE(Var<Writing>(reading));
  EXPECT_THROW(*Var<Writing>(reading), VRNError);

  Var<Reader> implementation = reading;
  reading = nullptr;
  EXPECT_EQ(Reader::alive, 1);
  implementation = nullptr;
  EXPECT_EQ(Reader::alive, 0);
}

TEST(ObjectModel, ExtensionsOfALateTypeReachEachOtherAndShareOneLife) {
  const Registered<Reader> reader({.extends = {"txt", "text"}});
  const Registered<Writer> writer({.extends = {"txt"}});
  // Only Reader extends "text", so there is no Writing to be had there, while "txt" has both.
  EXPECT_FALSE(NewLateTyped<Writing>("text"));

  Var<Writing> writing = NewLateTyped<Writing>("txt");
  EXPECT_EQ(Reader::alive, 0) << "an extension is made on demand";
  const Reading* const first = Var<Reading>(writing).get();
  // The second request must give the extension already made, not another.
  EXPECT_EQ(Var<Reading>(writing).get(), first);
  EXPECT_EQ(Reader::alive, 1);
  writing = nullptr;
  EXPECT_EQ(Reader::alive, 0);
}

TEST(ObjectModel, AClassIsCreatedByNameWhileItIsRegistered) {
  {
    const Registered<Reader> reader({.creation_name = "reader"});
    EXPECT_TRUE(VRNInstantiateComponent<Reading>("reader"));
    EXPECT_FALSE(VRNInstantiateComponent<Writing>("reader"));
    EXPECT_EQ(Reader::alive, 0);
  }
  EXPECT_FALSE(VRNInstantiateComponent<Reading>("reader"));
}

}  // namespace
}  // namespace pelorin
