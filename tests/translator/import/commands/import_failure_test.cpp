// What an import leaves when it fails part of the way.
#include <gmock/gmock.h>

#include "host/base/registry.h"
#include "host/exchange/interfaces.h"
#include "support/imported.h"
#include "support/settings.h"

namespace pelorin {
namespace {

using namespace ::testing;

constexpr char kLostFile[] = "The light reader lost its file.";

// The Part 21 reader, in the place of the light reader, that fails when it is closed: after the
// document has been made.
class FailingLightReader : public Implements<FailingLightReader, VRNIExchangeInputDocument> {
 public:
  HRESULT Initialize(const VRNUnicodeString& path) override { return reader_->Initialize(path); }
  HRESULT GetRepresentation(std::string_view kind,
                            VRNIExchangeRepresentation_var& representation) override {
    return reader_->GetRepresentation(kind, representation);
  }
  HRESULT GetDocumentPATH(VRNUnicodeString& path) override {
    return reader_->GetDocumentPATH(path);
  }
  HRESULT GetDocumentURL(VRNUnicodeString& /*url*/) override { return E_NOTIMPL; }
  HRESULT GetDocumentDescription(VRNUnicodeString& /*description*/) override { return E_NOTIMPL; }
  HRESULT SetLogError(VRNIExchangeLogError_var /*log*/) override { return E_NOTIMPL; }
  HRESULT Close() override { throw VRNError(kLostFile); }
  HRESULT SetOption(std::string_view /*name*/, std::string_view /*value*/) override { return S_OK; }

 private:
  VRNIExchangeInputDocument_var reader_ = NewLateTyped<VRNIExchangeInputDocument>("stp");
};

TEST(ImportFailure, ADocumentThatWasMadeSurvivesALaterErrorWhichIsSaid) {
  const ScopedVariable light("VRNDXStepParserLight", "1");
  const Registered<FailingLightReader> reader({.creation_name = "STEPInputDocLight"});
  StepBuilder file;
  file.Place(file.Product("kit"), file.Part("cube"));
  const Imported imported(file);
  ASSERT_TRUE(imported.document);
  EXPECT_EQ(imported.Tree(), "kit(cube)");
  EXPECT_EQ(imported.Solids(), 1U);
  EXPECT_THAT(imported.Said(), ElementsAre(kLostFile));
}

}  // namespace
}  // namespace pelorin
