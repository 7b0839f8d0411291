/*
 * Reads and writes STEP Part 21 files and tells the user what went wrong. The file operations run
 * inside one wrapper, which turns the two exception types it catches into a false or empty result.
 * A read also leaves the shown file name attached to the model, where messages about its instances
 * later find their prefix.
 */
#include "host/step/tools.h"

#include "host/base/files.h"
#include "host/base/version.h"
#include "host/exchange/progress.h"
#include "host/sdai/instance.h"
#include "host/sdai/model.h"
#include "host/sdai/part21.h"

namespace pelorin {
namespace {

// Handed to both the Part 21 reader and writer as their callback; false means that an interruption
// was asked for.
bool MayGoOn(double /*share_done*/) { return !VRNDisplayAdvController::IsInterrupted(); }

// Runs a file operation, and turns its failure into a message.
template <class Operation>
bool Attempt(std::string_view path, std::string_view shown_path, Operation operation) {
  try {
    operation();
    return true;
  } catch (const VRNInterrupted&) {
    return false;  // the command says so, once
  } catch (const VRNError& error) {
    // With path "/tmp/a1.stp" and shown path "part.stp", an error that quotes the first comes out
    // quoting the second. Without a shown path, the text stays as it is.
    PutUnicodeMessage(ReplaceAll(error.what(), path, shown_path.empty() ? path : shown_path),
                      Severity::kError);
    return false;
  }
}

}  // namespace

bool VRNStepTools::kvdoc_output_ = false;
bool VRNStepTools::group_geometry_ = false;
bool VRNStepTools::compress_ = false;

std::optional<std::string_view> VRNStepTools::GetReadSchemaName(std::string_view path,
                                                                std::string_view shown_path) {
  std::optional<std::string_view> name;
  // The result can be ignored: when the lookup throws, the assignment is never reached and the
  // name stays empty.
  Attempt(path, shown_path, [&] { name = InfoOf(ReadPart21Edition(path)).dictionary; });
  return name;
}

bool VRNStepTools::ReadStepFile(SdaiModel& model, std::string_view path,
                                std::string_view shown_path) {
  return Attempt(path, shown_path, [&] {
    const VRNUnicodeString file = VRNSplitPath(shown_path.empty() ? path : shown_path).FileName();
    // Set before the read, so that the model has its name even if ReadPart21 throws.
    model.Attached<ReadFileName>().name = file;
    // Warnings are put out after the read has returned; a read that throws gives none of them.
    for (const Part21Warning& warning : ReadPart21(model, path, MayGoOn).warnings) {
      PutMsgPars({file, warning.Message()}, "VRNStepMsg.ReadWarning");
    }
  });
}

bool VRNStepTools::WriteExchangeStructure(const SdaiModel& model, std::string_view path,
                                          std::string_view shown_path) {
  const HeaderSettings& settings = ReadSettingHeader();
  const VRNUnicodeString system = Concat("Pelorin ", Version());
  const Part21Header header{
      .description = {"STEP exchange file"},
      .name = VRNSplitPath(shown_path.empty() ? path : shown_path).FileName(),
      .author = settings.author,
      .organization = settings.organization,
      .preprocessor_version = system,
      .originating_system = system,
      .authorization = settings.authorization,
  };
  return Attempt(path, shown_path, [&] { WritePart21(model, path, Schema(), header, MayGoOn); });
}

void PutMsgOfInstance(const SdaiAppInstance& instance, const VRNListValVRNUnicodeString& parameters,
                      std::string_view key) {
  Message message = VRNMsgCatalog::BuildMessage(key, parameters);
  SdaiModel* model = instance.Model();
  const VRNUnicodeString prefix = model ? FilePrefix(model->Attached<ReadFileName>().name) : "";
  // The text is already built here, and the prefix goes last among the parameters, so the caller's
  // keep their positions.
  if (!prefix.empty()) {
    message.text.insert(0, prefix);
    // As the prefix of a file's content, among the parameters, it names the file to those who
    // show the message.
    message.parameters.push_back(prefix);
  }
  PutMessage(std::move(message));
}

}  // namespace pelorin
