// compile_dictionaries: writes one source file of record tables for each recipe.

#include <cstdio>
#include <exception>
#include <span>

#include "dictionary_compiler/table_source.h"
#include "host/base/files.h"

namespace pelorin::express {
namespace {

// Either all tables are replaced or none.
void Compile(const char* long_form_folder, const char* table_folder, std::span<char*> recipes) {
  OutputTransaction transaction;
  for (const char* recipe : recipes) {
    const PathParts path = VRNSplitPath(recipe);
    Sources sources(long_form_folder, path.directory);
    WriteWholeFile(VRNMakePath(table_folder, path.name + ".cpp"),
                   CompileTableSource(sources, path.FileName()));
  }
  transaction.Commit();
}

}  // namespace
}  // namespace pelorin::express

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: compile_dictionaries LONG_FORM_FOLDER TABLE_FOLDER RECIPE...\n", stderr);
    return 2;
  }
  try {
    pelorin::express::Compile(argv[1], argv[2], {argv + 3, argv + argc});
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "compile_dictionaries: %s\n", error.what());
    return 1;
  }
}
