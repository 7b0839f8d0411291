// The export's calls to components that this host lacks, with fakes in their places.
#include "export_fixture.h"
#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/base/scope_exit.h"
#include "host/document/product_extensions.h"
#include "host/exchange/applicative_data.h"
#include "host/exchange/progress.h"
#include "translator/export/carrier/output_carrier.h"

namespace pelorin {
namespace {

using namespace ::testing;

// The tests register only the classes of the fakes and hold no object of them, so the fakes report
// through this one list.
Texts calls;

class OutsideComponents : public ExportTest {
 protected:
  // GoogleTest builds the fixture anew for each test, so entries of an earlier test never reach
  // the exact lists that later ones expect.
  OutsideComponents() { calls.clear(); }
};

class FakeConverter : public Implements<FakeConverter, VRNIConvertEntity> {
  // The solid is set before the throw, so a damaged model has both an error and geometry. The name
  // tested ends in .VRNPart although the model is a .tamb file: the converter is given the copy.
  void ConvertInto(VRNDocument& part) override {
    part.content.exact = Box();
    if (part.StorageName().ends_with("damaged.VRNPart")) throw VRNError("A face is torn.");
  }
};

TEST_F(OutsideComponents, AModelIsExportedThroughAConvertedCopy) {
  const Registered<FakeConverter> converter({.extends = {"model"}});
  const VRNDocument_var model = NewDocument("model", "old", "/models/sound.tamb");
  ASSERT_EQ(Export(model, "alone.stp"), S_OK);
  EXPECT_EQ(Read("alone.stp").Count("MANIFOLD_SOLID_BREP"), 1);
  // The conversion must leave no trace in the host: the model itself stays without exact geometry,
  // and no document is found under the copy's name.
  EXPECT_FALSE(model->content.exact);
  EXPECT_FALSE(VRNDocumentServices::Find("/models/sound.VRNPart"));

  writing.assembly_mode = AssemblyMode::kFilePerPart;
  const VRNDocument_var assembly = NewAssembly("a");
  PlaceShape(*assembly, "torn", NewDocument("model", "", "/models/damaged.tamb"));
  ASSERT_EQ(Export(assembly), S_OK);
  // The file is named after the model's storage name, not after its instance "torn", and it is
  // still referenced and holds its solid although the converter threw.
  EXPECT_THAT(Read().References(), ElementsAre("damaged.stp as STEP AP242"));
  EXPECT_EQ(Read("damaged.stp").Count("MANIFOLD_SOLID_BREP"), 1);
  EXPECT_THAT(Said("ModelNotConverted"), ElementsAre(HasSubstr("A face is torn.")));
}

TEST_F(OutsideComponents, AModelWithoutAConverterIsADefect) {
  ASSERT_EQ(Export(NewDocument("model", "old", "/models/old.tamb")), S_OK);
  EXPECT_THAT(Said("NoModelConverter"), SizeIs(1));
  EXPECT_EQ(journal.Worst(), Severity::kDefect);
}

class FakeLightObject : public Implements<FakeLightObject, VRNIDXConvertLightObjectOnInstance> {
  // The extension sits on products of every kind, so IsInstance is asked first and the occurrence
  // is read only where there is one.
  bool IsLight() override {
    VRNProduct& product = *QueryInterface<VRNProduct>();
    return product.IsInstance() && product.GetOccurrence().name == "light";
  }
  // Each call makes a new document without a shape. A solid in the output therefore shows that the
  // export also had LoadBodies fill it.
  VRNDocument_var GetGeometry() override {
    return NewDocument(kPartType, "", "/light/cable.VRNPart");
  }
};

class FakeBodyContainer : public Implements<FakeBodyContainer, VRNIVisuBodyContainer> {
  void LoadBodies() override { QueryInterface<VRNDocument>()->content.exact = Box(); }
};

TEST_F(OutsideComponents, EachLightObjectIsAProductWithItsOwnGeometry) {
  const Registered<FakeLightObject> light({.extends = {"Product"}});
  const Registered<FakeBodyContainer> bodies({.extends = {"VRNPart"}});
  const VRNDocument_var assembly = NewAssembly("a");
  const auto cable = New<VRNProduct>(*assembly, "cable");
  for (int i = 0; i < 2; ++i) assembly->RootProduct().AddInstance(cable.get(), {.name = "light"});
  // The variable is set only inside the lambda, so the last export of this test runs without the
  // value that these calls give it.
  const auto solids_with_switch = [&](const char* value) {
    const ScopedVariable variable("VRNDXSTEP_LightObjects", value);
    Export(assembly);
    return Read().Count("MANIFOLD_SOLID_BREP");
  };
  writing.light_object_directory = folder.Path();
  EXPECT_EQ(solids_with_switch("0"), 0);
  EXPECT_EQ(solids_with_switch("2"), 2);
  EXPECT_THAT(folder.Files(), Contains("cable.VRNPart"));
  EXPECT_EQ(solids_with_switch("1"), 2);
  // Both instances share the reference "cable", but each has geometry of its own, so each becomes
  // a product and the second id gets a suffix.
  EXPECT_THAT(Read().ProductIds(), ElementsAre("a", "cable", "cable_1"));

  writing.assembly_mode = AssemblyMode::kFilePerPart;
  // A slash cannot stand in a file name, so the files of both light objects get names that begin
  // with _NPart instead.
  cable->Properties().part_number = "a/b";
  ASSERT_EQ(Export(assembly), S_OK);
  const Texts files = Read().Each("DOCUMENT_FILE", "ID");
  // This has to be an ASSERT, as files[1] is read next and a shorter list would be indexed past
  // its end.
  ASSERT_THAT(files, ElementsAre(StartsWith("_NPart"), StartsWith("_NPart")));
  EXPECT_EQ(Read(files[1]).Count("MANIFOLD_SOLID_BREP"), 1);
}

// A product that learns its part number only when it is loaded.
class FakeWorkMode : public Implements<FakeWorkMode, VRNIPrdWorkMode> {
  WorkMode GetWorkMode() override { return mode_; }
  // The part number is filled in before the entry is logged, and only if it is empty: the cached
  // part logs "loaded ProdMode" at its first change, while the assembly keeps "a". The assignment
  // inside NameOf stores the new mode as it is logged.
  void ChangeWorkMode(WorkMode mode) override {
    ProductProperties& properties = QueryInterface<VRNProduct>()->Properties();
    if (properties.part_number.empty()) properties.part_number = "loaded";
    calls.push_back(Concat(properties.part_number, ' ', NameOf(mode_ = mode)));
  }

  WorkMode mode_ = WorkMode::kVisuMode;
};

TEST_F(OutsideComponents, CacheModeLoadsAPartForAsLongAsItIsNeeded) {
  const Registered<FakeWorkMode> modes({.extends = {"Product"}});
  writing.cache_mode = true;
  const VRNDocument_var assembly = NewAssembly("a");
  Place(assembly->RootProduct(), NewPart("", "/cached.VRNPart"));
  ASSERT_EQ(Export(assembly, "a.VRNPart"), S_OK);
  EXPECT_THAT(Read("a.stp").ProductIds(), ElementsAre("a", "loaded"));
  // The part goes back to VisuMode once it is written; the assembly is switched to ProdMode and
  // stays there.
  EXPECT_THAT(calls, ElementsAre("a ProdMode", "loaded ProdMode", "loaded VisuMode"));
}

class FakeKvdocWriter : public Implements<FakeKvdocWriter, VRNIExchangeOutputDocument> {
  HRESULT Initialize() override { return S_OK; }
  HRESULT SetConversionOptions(const NamedTexts& options) override {
    for (const NamedText& option : options) calls.push_back(option.value);
    return S_OK;
  }
  HRESULT GetOptionStatus(std::string_view, int&, VRNUnicodeString&) override { return E_NOTIMPL; }
  HRESULT Import(const VRNIExchangeInputDocument_var&) override { return S_OK; }
  // The file's content is the variable's value at the moment of saving, which lets the test see a
  // setting that holds only during the call.
  HRESULT SaveAs(const VRNUnicodeString& path) override {
    WriteWholeFile(path, *VRNGetEnvValue("HEXAFORMQDOCCONVERTER"));
    return S_OK;
  }
  HRESULT Close() override { return S_OK; }
  HRESULT SetLogError(VRNIExchangeLogError_var) override { return E_NOTIMPL; }
};

TEST_F(OutsideComponents, MeshesBecomeKvdocFilesOrTheExportFails) {
  const ScopedVariable kvdoc("VRNDXImpExpStepWithkvdoc", "1");
  writing.assembly_mode = AssemblyMode::kFilePerPart;
  const VRNDocument_var assembly = NewAssembly("a");
  // Each of the three characters "../" becomes an underscore, giving ___hull, so the name cannot
  // lead out of the target folder.
  PlaceShape(*assembly, "../hull", NewDocument(kGraphicType, "", "/mesh.wvr"));
  EXPECT_EQ(Export(assembly), E_FAIL);
  EXPECT_THAT(Said("KvdocNotWritten"), SizeIs(1));
  // Outside a save the variable reads "0", whereas the file written below holds "1".
  EXPECT_EQ(VRNGetEnvValue("HEXAFORMQDOCCONVERTER"), "0");

  const Registered<FakeKvdocWriter> writer({.creation_name = "HexaformProductStructure"});
  ASSERT_EQ(Export(assembly), S_OK);
  EXPECT_THAT(Read().References(), ElementsAre("___hull.kvdoc as KVDOC"));
  EXPECT_EQ(ReadWholeFile(folder / "___hull.kvdoc"), "1");
  EXPECT_THAT(calls, ElementsAre("kvdoc", "xmlmesh", folder / ""));
}

class FakeComposites : public Implements<FakeComposites, VRNIImportApplicativeData> {
  // The exporter is called first without an output, to look, and then with the carrier of the
  // part's model. GetData returns E_FAIL even though it fills the part, so the fake checks that
  // result and carries on.
  HRESULT Transfer(const VRNIExchangeInputDocument_var&,
                   const VRNIExchangeOutputDocument_var& output) override {
    calls.push_back(output ? "write" : "look");
    const Var<VRNStepOutputDocTmp> carrier = output;
    if (!carrier) return S_OK;
    CarriedPart part;
    EXPECT_EQ(carrier->GetData(part), E_FAIL);
    EXPECT_TRUE(part.step_interface);
    EXPECT_EQ(TypeNameOf(part.product_context), "PRODUCT_CONTEXT");
    Make(part.model, "PROPERTY_DEFINITION")
        .Set("NAME", "ply")
        .Set("DEFINITION", part.product_definition);
    return S_OK;
  }
};

TEST_F(OutsideComponents, TheCompositesExporterWritesIntoThePartsModel) {
  const Registered<FakeComposites> exporter({.creation_name = "StepCompositesExporter"});
  ASSERT_EQ(Export(TwoPairsOfBolts()), S_OK);
  EXPECT_THAT(calls, ElementsAre("look", "write"));
  EXPECT_THAT(Read().Each("PROPERTY_DEFINITION", "NAME"), Contains("ply"));
}

// Stands for a user who presses Ctrl-C while the first part is being written.
class Interrupter : public Implements<Interrupter, VRNIImportApplicativeData> {
  HRESULT Transfer(const VRNIExchangeInputDocument_var&,
                   const VRNIExchangeOutputDocument_var& output) override {
    // A call without an output also raises the flag but logs nothing, so the list counts only the
    // parts that were written.
    if (output) calls.push_back("part");
    VRNDisplayAdvController::SetInterrupted(true);
    return S_OK;
  }
};

TEST_F(OutsideComponents, AnInterruptionEndsTheWalkAndSparesTheTarget) {
  const Registered<Interrupter> exporter({.creation_name = "StepCompositesExporter"});
  // The flag belongs to the whole process. Left set, it would interrupt the exports of later
  // tests.
  const ScopeExit resume([] { VRNDisplayAdvController::SetInterrupted(false); });
  const VRNDocument_var assembly = NewAssembly("a");
  for (const char* part : {"p", "q"}) Place(assembly->RootProduct(), NewPart(part));
  folder.Write("out.stp", "old");
  EXPECT_TRUE(Failed(SaveDocument(*assembly, folder / "out.stp")));
  // One entry for two parts: the walk ended before "q". The folder then holds just the old target,
  // with no partial file beside it.
  EXPECT_THAT(calls, ElementsAre("part"));
  EXPECT_THAT(folder.Files(), ElementsAre("out.stp"));
  EXPECT_EQ(ReadWholeFile(folder / "out.stp"), "old");
}

}  // namespace
}  // namespace pelorin
