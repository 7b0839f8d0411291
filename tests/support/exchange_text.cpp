/*
 * Carries models to and from Part 21 text by way of files in a scratch folder. ReadData wraps bare
 * instances in a whole file and reads it; WrittenData writes a model and cuts its data section
 * out.
 */
#include "support/exchange_text.h"

#include "host/base/files.h"
#include "support/test_files.h"

namespace pelorin {

// The members are initialised in the order of their declaration, which matters here: the edition
// selects the model's dictionary, and the model must exist before it is filled.
ReadFile::ReadFile(const std::string& path)
    : edition(ReadPart21Edition(path)),
      model(std::make_unique<SdaiModel>("test", InfoOf(edition).dictionary)),
      result(ReadPart21(*model, path)) {}

SdaiAppInstance& ReadFile::operator[](std::int64_t id) const {
  for (SdaiAppInstance* instance : model->Instances())
    if (instance->GetInstanceId() == id) return *instance;
  throw VRNError(Concat("No instance #", id));
}

std::vector<std::string> ReadFile::Warnings() const {
  std::vector<std::string> messages;
  for (const Part21Warning& warning : result.warnings) messages.push_back(warning.Message());
  return messages;
}

std::string FileText(std::string_view data, StepEdition edition) {
  return Concat("ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('", InfoOf(edition).file_schema,
                "'));\nENDSEC;\nDATA;\n", data, "\nENDSEC;\nEND-ISO-10303-21;\n");
}

ReadFile ReadText(std::string_view file_text) {
  // The temporary Scratch lives until the ReadFile is built, so the file is there while it is
  // read.
  return ReadFile(Scratch().Write("in.stp", file_text));
}

ReadFile ReadData(std::string_view data, StepEdition edition) {
  return ReadText(FileText(data, edition));
}

std::string WrittenData(const SdaiModel& model, StepEdition edition) {
  const Scratch scratch;
  WritePart21(model, scratch / "out.stp", edition);
  const std::string text = ReplaceAll(ReadWholeFile(scratch / "out.stp"), "\n", "");
  const size_t start = text.find("DATA;") + std::string_view("DATA;").size();
  // The header ends with ENDSEC; too, so the end is searched for from the back.
  return text.substr(start, text.rfind("ENDSEC;") - start);
}

}  // namespace pelorin
