/*
 * Checks the model in memory: finding instances, reading attributes, setting them through the
 * builder and the events of a session. Most tests make instances with Make and Set in the
 * fixture's model and compare the text that WrittenData gives, which shows types, defaults and
 * numbering at once. Others read a short exchange text first and question the model that comes of
 * it.
 */
#include <gmock/gmock.h>

#include "support/exchange_text.h"

namespace pelorin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

// GoogleTest makes a new fixture for each test, so the numbers in the expected texts begin at #1.
class Model : public testing::Test {
 protected:
  SdaiModel model_{"test", InfoOf(StepEdition::kAp242).dictionary};
};

TEST_F(Model, ExtentHoldsSubtypesAndComplexInstancesInFileOrder) {
  const ReadFile file = ReadData(
      "#9=CIRCLE('',$,1.);#5=POINT('');#7=LINE('',$,$);#2=CIRCLE('',$,2.);"
      "#1=(BOUNDED_CURVE()B_SPLINE_CURVE(1,(),.UNSPECIFIED.,.F.,.F.)BEZIER_CURVE()CURVE()"
      "GEOMETRIC_REPRESENTATION_ITEM()RATIONAL_B_SPLINE_CURVE(())REPRESENTATION_ITEM(''));");
  // The order is that of the text, not of the numbers. #1 counts through its CURVE part, and the
  // POINT #5 is left out.
  EXPECT_THAT(file.model->GetEntityExtent("CURVE"),
              ElementsAre(&file[9], &file[7], &file[2], &file[1]));
  EXPECT_THAT(file.model->GetEntityExtent("NO_SUCH_ENTITY"), IsEmpty());
  // The parts are joined in sorted order, whatever their order in the text. The underscore sorts
  // before the letters, so B_SPLINE_CURVE precedes BEZIER_CURVE, unlike in ASCII.
  EXPECT_EQ(file[1].GetInstanceTypeName(),
            "B_SPLINE_CURVE+BEZIER_CURVE+BOUNDED_CURVE+CURVE+GEOMETRIC_REPRESENTATION_ITEM+"
            "RATIONAL_B_SPLINE_CURVE+REPRESENTATION_ITEM");
  // A new instance takes the number after the highest, 9, and not after the last one read, 1.
  EXPECT_EQ(Make(*file.model, "POINT")->GetInstanceLabel(), "#10");
}

TEST_F(Model, QuestionsWithoutAnAnswerGiveNothing) {
  const SdaiAppInstance* point = Make(model_, "CARTESIAN_POINT").Set("COORDINATES", {1, 2});
  EXPECT_FALSE(point->TestAttr("NAME"));
  // POINT has no RADIUS, and each further step from an unset value gives an unset one again, so a
  // chain needs no checks between.
  EXPECT_FALSE(point->GetAttr("RADIUS").GetAttr("NAME")[3].IsSet());
  // Index 2 is past the end of the two coordinates.
  EXPECT_EQ(point->GetAttr("COORDINATES")[2].AsReal(), std::nullopt);
  EXPECT_EQ(point->GetAttr("COORDINATES")[0].AsString(), std::nullopt);
  EXPECT_TRUE(point->GetAttr("COORDINATES").Instances().empty());
  EXPECT_FALSE(Attr(nullptr, "NAME").IsSet());
}

TEST_F(Model, NamesHashAlikeAtCompileTimeAndAtRunTime) {
  // constexpr makes the compiler do the hashing, while the std::string below is hashed as the test
  // runs. Names would not be found if the two ever differed.
  constexpr SdaiString kName = "REPRESENTATION_ITEM";
  EXPECT_TRUE(kName == SdaiString(std::string("REPRESENTATION_ITEM")));
}

TEST_F(Model, ValuesTakeTheDeclaredTypeOfTheirAttribute) {
  const SdaiBuilder unit = Make(model_, "SI_UNIT+LENGTH_UNIT").Set("PREFIX", "MILLI");
  // Items are numbered from 0 in the order of the schema, so this is .METRE.
  unit.Set("NAME", SdaiEnum(0));
  Make(model_, "MEASURE_WITH_UNIT")
      .Set("VALUE_COMPONENT", Typed("LENGTH_MEASURE", 3))
      .Set("UNIT_COMPONENT", unit);
  Make(model_, "TRIMMED_CURVE")
      .Set("BASIS_CURVE", nullptr)
      .Set("TRIM_1", {Make(model_, "POINT"), 0.5, nullptr})
      .Set("TRIM_2", {})
      .Set("SENSE_AGREEMENT", true);
  const std::vector<int> flat = {1, 2, 3, 4, 5, 6};
  // The real 2. is written as the integer 2, and the integers of the rows as reals, each as its
  // attribute declares.
  Make(model_, "COORDINATES_LIST").Set("NPOINTS", 2.).Set("POSITION_COORDS", Rows(flat, 3));
  EXPECT_EQ(WrittenData(model_),
            "#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));"
            "#2=MEASURE_WITH_UNIT(LENGTH_MEASURE(3.),#1);"
            "#3=TRIMMED_CURVE('',$,(#4,PARAMETER_VALUE(0.5)),(),.T.,$);#4=POINT('');"
            "#5=COORDINATES_LIST('',2,((1.,2.,3.),(4.,5.,6.)));");
}

TEST_F(Model, WhatAnAttributeCannotHoldIsRefusedByName) {
  // Has the same schema, so that the refusal of its POINT can come only from the instance
  // belonging elsewhere.
  SdaiModel other("other", model_.SchemaName());
  // Gives an empty text if nothing is thrown, which then fails the HasSubstr.
  const auto refusal = [&](SdaiString entity, SdaiString attribute, const SdaiValue& value) {
    try {
      Make(model_, entity).Set(attribute, value);
    } catch (const VRNError& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  EXPECT_THAT(refusal("WIDGET", "NAME", ""), HasSubstr("has no entity WIDGET"));
  EXPECT_THAT(refusal("POINT", "SIZE", 1), HasSubstr("has no attribute SIZE"));
  EXPECT_THAT(refusal("CIRCLE", "RADIUS", "big"), HasSubstr("CIRCLE.RADIUS"));
  EXPECT_THAT(refusal("SI_UNIT", "NAME", "INCH"), HasSubstr("the item INCH"));
  EXPECT_THAT(refusal("SI_UNIT", "NAME", SdaiEnum(99)), HasSubstr("the number 99"));
  EXPECT_THAT(refusal("B_SPLINE_CURVE", "DEGREE", 1e308), HasSubstr("the number 1e+308"));
  EXPECT_THAT(refusal("MEASURE_WITH_UNIT", "VALUE_COMPONENT", 1.), HasSubstr("name of its type"));
  EXPECT_THAT(refusal("LINE", "PNT", Make(other, "POINT")), HasSubstr("another model"));
  // TryMake does not throw for the unknown WIDGET. It gives an empty builder, on which Set does
  // nothing and which tests as false.
  EXPECT_FALSE(TryMake(model_, "POINT+WIDGET").Set("NAME", ""));
}

TEST_F(Model, ValueCopiedFromAnotherModelOutlivesIt) {
  {
    // The file and its model are gone at the end of this block, before the copy is written. Texts
    // and lists must therefore have been copied into model_. TRIM_2 is not among the names copied,
    // so it comes out as "$" and not as "()".
    const ReadFile file =
        ReadData("#1=TRIMMED_CURVE('a',$,(PARAMETER_VALUE(2)),(),.F.,.CARTESIAN.);");
    const SdaiBuilder copy = Make(model_, "TRIMMED_CURVE");
    for (const char* name : {"NAME", "TRIM_1", "SENSE_AGREEMENT", "MASTER_REPRESENTATION"})
      copy.Set(name, file[1].GetAttr(name));
  }
  EXPECT_EQ(WrittenData(model_),
            "#1=TRIMMED_CURVE('a',$,(PARAMETER_VALUE(2.)),$,.F.,.CARTESIAN.);");
}

TEST_F(Model, SharedNameFillsTheRequiredTextsOfAllPartsUnlessQualified) {
  // The entity inherits a NAME from two supertypes. The bare name sets both; the qualified one
  // sets its own and leaves the other an empty text, not "$", as it is required.
  Make(model_, "CARTESIAN_TRANSFORMATION_OPERATOR").Set("NAME", "both");
  Make(model_, "CARTESIAN_TRANSFORMATION_OPERATOR").Set("REPRESENTATION_ITEM.NAME", "one");
  EXPECT_EQ(WrittenData(model_),
            "#1=CARTESIAN_TRANSFORMATION_OPERATOR('both','both',$,$,$,$,$);"
            "#2=CARTESIAN_TRANSFORMATION_OPERATOR('one','',$,$,$,$,$);");
}

TEST_F(Model, AggregateGrowsInLinearMemoryAndEarlierViewsStayValid) {
  const SdaiBuilder direction = Make(model_, "DIRECTION").Add("DIRECTION_RATIOS", 0);
  // Taken at one member, and must still show just that one after the list has grown.
  const SdaiAggrInstance early = direction->GetAttr("DIRECTION_RATIOS").AsAggregate();
  constexpr int kCount = 10'000;
  for (int i = 1; i < kCount; ++i) direction.Add("DIRECTION_RATIOS", i);
  EXPECT_THAT(early.Reals().value(), ElementsAre(0));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(direction->GetAttr("DIRECTION_RATIOS")[i].AsReal(), i);
  // Four times the bare size of the list. Copying it at every Add would take about 50 million
  // doubles instead of 10,000.
  EXPECT_LT(model_.MemoryUsed(), 4 * kCount * sizeof(double));
  EXPECT_THAT([&] { direction.Add("NAME", "x"); }, ThrowsMessage<VRNError>(HasSubstr("several")));
}

// An event is kept between StartEventLogging and StopEventLogging. The refusals themselves come
// back as null or false and do not throw.
TEST(Session, LogsWhatTheRuntimeRefusesWhileAHandlerIsSet) {
  SdaiSession& session = *SdaiSession::CurrentSession();
  const auto repository = session.OpenVolatileModelRepo("REPO");
  SdaiErrorEvent::SetErrorHandler(DefaultErrorHandler);
  session.StartEventLogging();
  EXPECT_EQ(repository->CreateModel("m", "NO_SCHEMA"), nullptr);
  SdaiModel* model = repository->CreateModel("m", "AUTOMOTIVE_DESIGN");
  // The same refusal twice, yet it stands once in the events below.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(Make(model, "POINT")->PutAttr("SIZE", 1));
  session.StopEventLogging();
  // Refused like the others, but after logging has stopped, so WEIGHT must not turn up.
  EXPECT_FALSE(Make(model, "POINT")->PutAttr("WEIGHT", 1));
  // The handler outlives this test unless it is taken away again.
  SdaiErrorEvent::SetErrorHandler(nullptr);
  repository->DeleteModel(model);
  EXPECT_THAT(session.TakeEvents(),
              ElementsAre(HasSubstr("NO_SCHEMA"), "POINT has no attribute SIZE."));
}

}  // namespace
}  // namespace pelorin
