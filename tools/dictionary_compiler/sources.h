// The compiler's input files: published long forms, and our recipes.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "dictionary_compiler/scanner.h"
#include "dictionary_compiler/schema.h"

namespace pelorin::express {

// Every failure is a CompileError that begins with the file and line, of each file under way.
class Sources {
 public:
  Sources(std::string long_form_folder, std::string recipe_folder);

  // The schema of a file, made by `make` the first time it is asked for.
  const Schema& SchemaOf(const std::string& file, const std::function<Schema()>& make);

  void ScanLongForm(const std::string& file, const std::function<void(Scanner&)>& read);
  void ScanRecipe(const std::string& file, const std::function<void(Scanner&)>& read);

 private:
  void Scan(const std::string& folder, const std::string& file,
            const std::function<void(Scanner&)>& read);

  std::string long_form_folder_;
  std::string recipe_folder_;
  std::map<std::string, Schema> schemas_;
  std::set<std::string> under_way_;
};

}  // namespace pelorin::express
