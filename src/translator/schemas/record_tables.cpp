/*
 * Splits each packed run of record texts into a table of pointers and hands both tables, with
 * their sizes and the format numbers, to the SDAI runtime's restore. The tables are locals of
 * RestoreTables.
 */
#include "translator/schemas/record_tables.h"

#include <cstdint>
#include <cstring>

#include "host/sdai/dictionary_repository.h"

namespace pelorin {
namespace {

// The record format that the tables are written in.
constexpr std::int32_t kFormatVersion = 1;
constexpr std::int32_t kFormatRelease = 417;

}  // namespace

RecordTable TableOf(const char* packed_texts) {
  RecordTable table;
  // Each step passes one text and its NUL, so "ab", NUL, "c", NUL, NUL gives two entries; an empty
  // record would end the table early.
  for (const char* text = packed_texts; *text != '\0'; text += std::strlen(text) + 1) {
    table.push_back(text);
  }
  return table;
}

void RestoreTables(SdaiDictionaryRepo& repository, const PackedRecords& records) {
  const RecordTable declarations = TableOf(records.declarations);
  const RecordTable properties = TableOf(records.properties);
  VRNSdaiSchemaRestore::Restore(repository, static_cast<std::int32_t>(declarations.size()),
                                declarations.data(), static_cast<std::int32_t>(properties.size()),
                                properties.data(), kFormatVersion, kFormatRelease);
}

}  // namespace pelorin
