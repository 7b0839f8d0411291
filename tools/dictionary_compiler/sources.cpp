#include "dictionary_compiler/sources.h"

#include <utility>

#include "host/base/files.h"
#include "host/base/scope_exit.h"

namespace pelorin::express {

Sources::Sources(std::string long_form_folder, std::string recipe_folder)
    : long_form_folder_(std::move(long_form_folder)), recipe_folder_(std::move(recipe_folder)) {}

const Schema& Sources::SchemaOf(const std::string& file, const std::function<Schema()>& make) {
  if (const auto found = schemas_.find(file); found != schemas_.end()) return found->second;
  Schema schema = make();
  return schemas_[file] = std::move(schema);
}

void Sources::ScanLongForm(const std::string& file, const std::function<void(Scanner&)>& read) {
  Scan(long_form_folder_, file, read);
}

void Sources::ScanRecipe(const std::string& file, const std::function<void(Scanner&)>& read) {
  Scan(recipe_folder_, file, read);
}

void Sources::Scan(const std::string& folder, const std::string& file,
                   const std::function<void(Scanner&)>& read) {
  const std::string path = VRNMakePath(folder, file);
  if (!IsAReadableFile(path)) throw CompileError("cannot read " + path);
  if (!under_way_.insert(file).second) throw CompileError(file + " depends on itself");
  const ScopeExit done([&] { under_way_.erase(file); });

  const std::string text = ReadWholeFile(path);
  Scanner scanner(text);
  try {
    read(scanner);
  } catch (const CompileError& error) {
    throw CompileError(Concat(file, ':', scanner.Line(), ": ", error.what()));
  }
}

}  // namespace pelorin::express
