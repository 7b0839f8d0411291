// Semantic PMI comes from components that this host lacks; fakes stand in for them.
#include "host/exchange/semantic_pmi.h"

#include "host/base/registry.h"
#include "host/document/annotations.h"
#include "host/step/tools.h"
#include "translator/export/carrier/output_carrier.h"
#include "translator/export/pmi/pmi_exporter.h"
#include "translator/export/structure/export_fixture.h"
#include "translator/export/structure/geometric_context.h"

namespace pelorin {
namespace {

using namespace ::testing;

// The fakes append to this shared log in the order they are called, so a test can check both which
// calls were made and their sequence. The fixture's constructor clears it, otherwise entries from
// an earlier test would remain.
Texts calls;

class FakeWriter : public Implements<FakeWriter, VRNIDXCreateSemanticPMI> {
 public:
  // Fails when the output is not a VRNStepOutputDocTmp, leaving the part as it was. On success the
  // part holds the carrier's data, including the model that the engine later writes to.
  HRESULT Begin(const VRNIExchangeOutputDocument_var& output) override {
    calls.push_back("begin");
    const Var<VRNStepOutputDocTmp> carrier = output;
    if (carrier) carrier->GetData(part);
    return carrier ? S_OK : E_FAIL;
  }
  HRESULT End() override {
    calls.push_back("end");
    return S_OK;
  }
  CarriedPart part;
};

// Knows every annotation but the one named "Third".
class FakeEngine : public Implements<FakeEngine, VRNIDXGenericEngineSemanticPMI> {
 public:
  // The entry differs when settings are passed, so a plain "initialize" in the log shows that the
  // pointer was null.
  HRESULT Initialize(VRNBaseUnknown* settings) override {
    calls.push_back(settings ? "initialize with settings" : "initialize");
    return S_OK;
  }
  HRESULT Read(const Var<VRNIExchangeSemanticAnnotationRepresentation>& representation,
               int flags) override {
    calls.push_back(Concat("read ", representation ? "a representation" : "nothing", ' ', flags));
    return S_OK;
  }
  // Takes the model from the writer, so Begin must have filled the writer's part first. The
  // reference cast throws std::bad_cast for a writer of another class.
  HRESULT Write(VRNIDXCreateSemanticPMI& writer) override {
    calls.push_back("write");
    model_ = dynamic_cast<FakeWriter&>(writer).part.model;
    return S_OK;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  // The node arrives untyped and must point to an Annotation, since the cast checks nothing.
  // Before Write has stored a model, every lookup fails, and a failed lookup leaves item
  // untouched. Each successful call makes a new SHAPE_ASPECT carrying the annotation's name, which
  // Links later reads back.
  HRESULT GetSemanticItem(const void* node, SdaiAppInstance*& item) override {
    const auto* annotation = static_cast<const Annotation*>(node);
    if (!model_ || annotation->name == "Third") return E_FAIL;
    item = Make(*model_, "SHAPE_ASPECT")
               .Set("NAME", annotation->name)
               .Set("DESCRIPTION", "")
               .Set("PRODUCT_DEFINITIONAL", false);
    return S_OK;
  }

 private:
  SdaiModel* model_ = nullptr;
};

class SemanticRepresentation : public Implements<SemanticRepresentation, VRNIExchangeRepresentation,
                                                 VRNIExchangeSemanticAnnotationRepresentation> {
  HRESULT GetRepresentationType(VRNUnicodeString& kind) override {
    kind = kSemanticAnnotationKind;
    return S_OK;
  }
};

class SemanticDocument : public Implements<SemanticDocument, VRNIExchangeInputDocument> {
 public:
  // Passing false gives a document that opens normally but has no semantic representation to hand
  // out.
  explicit SemanticDocument(bool has_semantic_pmi = true) : has_(has_semantic_pmi) {}
  HRESULT Initialize(const VRNUnicodeString&) override { return S_OK; }
  HRESULT GetRepresentation(std::string_view kind,
                            VRNIExchangeRepresentation_var& representation) override {
    // The output is assigned on failure too, so a caller never keeps a representation from an
    // earlier request.
    representation =
        has_ && kind == kSemanticAnnotationKind ? New<SemanticRepresentation>() : nullptr;
    return representation ? S_OK : E_FAIL;
  }
  HRESULT GetDocumentPATH(VRNUnicodeString&) override { return E_NOTIMPL; }
  HRESULT GetDocumentURL(VRNUnicodeString&) override { return E_NOTIMPL; }
  HRESULT GetDocumentDescription(VRNUnicodeString&) override { return E_NOTIMPL; }
  HRESULT SetLogError(VRNIExchangeLogError_var) override { return S_OK; }
  HRESULT Close() override { return S_OK; }
  HRESULT SetOption(std::string_view, std::string_view) override { return S_OK; }

 private:
  bool has_;
};

// A single open line from (0,0,0) to (1,0,0) gives the annotation something to draw. The three
// annotations differ only in name.
Annotation Drawn(std::string name) {
  Annotation annotation{.type = {"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Flatness"},
                        .name = std::move(name)};
  annotation.drawing.items = {
      {.shape = AnnotationPolyline{{{0, 0, 0}, {1, 0, 0}}, PolylineMode::kOpen}}};
  return annotation;
}

class SemanticPmi : public ExportTest {
 protected:
  SemanticPmi() : model_("", InfoOf(StepEdition::kAp242).dictionary) {
    calls.clear();
    context_ =
        GenerateContextdata(model_, GenerateContextdataIni(model_), ShapeLocation::kInternal);
    shape_ = Make(model_, "PRODUCT_DEFINITION_SHAPE").Set("NAME", "").Set("DESCRIPTION", "");
    set_.annotations = {Drawn("First"), Drawn("Second"), Drawn("Third")};
    // The view refers to annotations by their index in the set, so 0, 1 and 2 must match the order
    // of the list above.
    set_.views = {{.name = "Front", .annotations = {0, 1, 2}}};
  }

  // The graphic annotations of the part, then its semantic PMI.
  void Write(AnnotationLevel level, bool has_semantic_pmi = true) {
    writing.annotations = level;
    const VRNStepOptions options;
    if (HasGraphic(level)) {
      // A failed assertion here returns from this helper only, skipping the semantic step while
      // the calling test carries on.
      ASSERT_EQ(
          VRNQANtoStep::Convert(&set_, {.model = model_, .context = context_, .shape = shape_}), 1);
    }
    // The semantic step runs at every level, even for graphic output alone. The last argument is
    // true only when no graphic annotations were written before it.
    ProcessSemanticQAN(New<SemanticDocument>(has_semantic_pmi), model_, context_, shape_, nullptr,
                       level == AnnotationLevel::kSemantic);
  }

  Texts Links() const {
    Texts links;
    for (const SdaiAppInstance* link :
         model_.GetEntityExtent("DRAUGHTING_MODEL_ITEM_ASSOCIATION")) {
      // Associations with other names are passed over. For a counted one, the definition is the
      // SHAPE_ASPECT made by the fake engine, so "First shows First" joins the link's description
      // to that item's name.
      if (link->GetAttr("NAME").Text() != "PMI representation to presentation link") continue;
      links.push_back(Concat(link->GetAttr("DESCRIPTION").Text(), " shows ",
                             link->GetAttr("DEFINITION").AsInstance()->GetAttr("NAME").Text()));
    }
    return links;
  }
  // An empty result means that no count item was written, which differs from a written count of
  // zero.
  std::optional<double> PresentationCount() const {
    for (const SdaiAppInstance* item : model_.GetEntityExtent("INTEGER_REPRESENTATION_ITEM")) {
      if (item->GetAttr("NAME").Text() == "number of PMI presentation elements") {
        return item->GetAttr("THE_VALUE").AsReal();
      }
    }
    return std::nullopt;
  }

  SdaiModel model_;
  SdaiAppInstance* context_;
  SdaiAppInstance* shape_;
  AnnotationSet set_;
};

TEST_F(SemanticPmi, EachKnownAnnotationIsLinkedToItsPresentation) {
  const Registered<FakeEngine> engine({.creation_name = "WSQGenericEnginePMI"});
  const Registered<FakeWriter> writer({.creation_name = "WriteStepPMI"});
  Write(AnnotationLevel::kBoth);
  EXPECT_THAT(calls, ElementsAre("initialize", "read a representation 0", "begin", "write", "end"));
  // The engine refuses "Third", so three drawn annotations give two links and a count of 2.
  EXPECT_THAT(Links(), ElementsAre("First shows First", "Second shows Second"));
  EXPECT_EQ(PresentationCount(), 2);
}

TEST_F(SemanticPmi, SemanticAloneIsWrittenWithoutLinks) {
  const Registered<FakeEngine> engine({.creation_name = "WSQGenericEnginePMI"});
  const Registered<FakeWriter> writer({.creation_name = "WriteStepPMI"});
  Write(AnnotationLevel::kSemantic);
  EXPECT_THAT(calls, Contains("write"));
  EXPECT_THAT(Links(), IsEmpty());
  // Without the graphic step there are no callouts to link to, and the count is left out rather
  // than written as zero.
  EXPECT_EQ(PresentationCount(), std::nullopt);
}

TEST_F(SemanticPmi, WithoutTheComponentsOrTheirDataOnlyGraphicPmiIsWritten) {
  Write(AnnotationLevel::kBoth);
  EXPECT_THAT(calls, IsEmpty());
  // Checked before the later writes, which convert the same set into the same model again.
  EXPECT_EQ(model_.GetEntityExtent("DRAUGHTING_CALLOUT").size(), 3);

  const Registered<FakeEngine> engine({.creation_name = "WSQGenericEnginePMI"});
  Write(AnnotationLevel::kBoth);
  // An engine without a writer is not even initialized.
  EXPECT_THAT(calls, IsEmpty());

  const Registered<FakeWriter> writer({.creation_name = "WriteStepPMI"});
  // Both components are now present, yet the log stays empty: the missing representation is
  // noticed before the engine is initialized.
  Write(AnnotationLevel::kBoth, false);
  EXPECT_THAT(calls, IsEmpty());
  EXPECT_THAT(Links(), IsEmpty());
}

TEST_F(SemanticPmi, RowsAreKeptOnlyForTheSemanticStep) {
  SdaiAppInstance* callout = nullptr;
  const Annotation* node = nullptr;
  Write(AnnotationLevel::kGraphic);
  SdaiAppInstance* draughting_model = nullptr;
  // The count and the draughting model are available after a graphic export, although the rows
  // themselves are not.
  EXPECT_EQ(VRNQANtoStep::GetNumberOfAnno(draughting_model), 3);
  EXPECT_TRUE(draughting_model);
  EXPECT_FALSE(VRNQANtoStep::GetListOfAnno(0, callout, node));

  Write(AnnotationLevel::kBoth);
  ASSERT_TRUE(VRNQANtoStep::GetListOfAnno(2, callout, node));
  // The row points into the set itself rather than to a copy, so the set must outlive any use of
  // the rows.
  EXPECT_EQ(node, &set_.annotations[2]);
  EXPECT_EQ(callout->GetAttr("NAME").Text(), "Third");
  // Three annotations give rows 0 to 2, and index 3 is refused.
  EXPECT_FALSE(VRNQANtoStep::GetListOfAnno(3, callout, node));

  // A conversion that cannot run leaves nothing of the one before.
  writing.schema = StepEdition::kAp214;
  const VRNStepOptions options;
  EXPECT_EQ(VRNQANtoStep::Convert(&set_, {.model = model_, .context = context_, .shape = shape_}),
            0);
  // The count drops from 3 to 0, and row 0 can no longer be fetched.
  EXPECT_EQ(VRNQANtoStep::GetNumberOfAnno(draughting_model), 0);
  EXPECT_FALSE(VRNQANtoStep::GetListOfAnno(0, callout, node));
}

// A result of -1 still comes with a name, "general tolerance". PatternLocation under Form gets
// that same name with result 0, so the name alone does not tell a recognized type from the
// fallback.
TEST(PmiTypeNames, EachTypeHasTheNameThatTheImportReadsBack) {
  const struct {
    AnnotationType type;
    const char* name;
    int result;
  } cases[] = {
      {{"QVEX_QAN_SizeAndDimension", "QVEX_QAN_SUBTYPE_BasicDim"}, "general dimension", 0},
      {{"QVEX_QAN_SizeAndDimension", "QVEX_QAN_SUBTYPE_OrientedLinearDimension"},
       "linear dimension",
       0},
      {{"QVEX_QAN_Position", ""}, "position", 0},
      {{"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_PatternLocation"}, "general tolerance", 0},
      {{"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Position"}, "general tolerance", -1},
      {{"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_Noa"}, "general tolerance", -1},
      {{"QVEX_QAN_NonSemantic", "QVEX_QAN_SUBTYPE_FlagNote"}, "note", 0},
      {{"QVEX_QAN_RunOut", "QVEX_QAN_SUBTYPE_TotalRunOut"}, "total runout", 0},
  };
  for (const auto& [type, name, result] : cases) {
    VRNUnicodeString written;
    EXPECT_EQ(VRNQANtoStep::ComputeAnnoType(type, written), result) << name;
    EXPECT_EQ(written, name);
  }
}

}  // namespace
}  // namespace pelorin
