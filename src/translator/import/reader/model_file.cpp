#include "translator/import/reader/model_file.h"

#include "host/base/compression.h"
#include "host/base/trace.h"
#include "host/exchange/messages.h"
#include "host/exchange/statistics.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

// Referenced files are open while their assembly's is, and the last one removes the handler.
int open_files = 0;

}  // namespace

ModelFile::EventLogging::EventLogging() {
  ++open_files;
  SdaiErrorEvent::SetErrorHandler(DefaultErrorHandler);
  SdaiSession::CurrentSession()->StartEventLogging();
}

ModelFile::EventLogging::~EventLogging() {
  SdaiSession::CurrentSession()->StopEventLogging();
  if (--open_files == 0) SdaiErrorEvent::SetErrorHandler(nullptr);
}

ModelFile::ModelFile(const VRNUnicodeString& path, std::string_view model_name)
    : repository_(SdaiSession::CurrentSession()->OpenVolatileModelRepo("REPO-OPEN")) {
  try {
    std::optional<UnpackedFile> unpacked;
    if (HasExtension(path, "stpZ")) {
      unpacked.emplace(path, "stp", VRNStepOptions::InForce().reading.unpack_limit);
    }
    Read(unpacked ? unpacked->Path() : path, path, model_name);
  } catch (const VRNError& error) {
    PutError(error);
  }
}

ModelFile::~ModelFile() {
  const ScopedTimer timer(Timer::kCloseModel);
  repository_.reset();
}

void ModelFile::Read(std::string_view file, std::string_view shown_path,
                     std::string_view model_name) {
  const int errors = ErrorsSaid();
  const std::optional<std::string_view> schema = VRNStepTools::GetReadSchemaName(file, shown_path);
  if (!schema) {
    Trace(3, "Schema EXPRESS non reconnu");
    // A file that could not be read at all has been said to be so, and has no header to speak of.
    if (ErrorsSaid() == errors) PutMsg("VRNStepMsg.Imp.WrongHeader");
    return;
  }
  SdaiModel* model = repository_->CreateModel(model_name, *schema);
  if (!model) {
    Trace(3, "Erreur a la creation du model SDAI");
    throw VRNError(Concat(shown_path, ": the schema ", *schema, " is not installed."));
  }
  if (VRNStepTools::ReadStepFile(*model, file, shown_path)) model_ = model;
}

}  // namespace pelorin
