#pragma once

#include <string>
#include <vector>

namespace pelorin {

struct ZipEntry {
  std::string name;
  std::string content;
  bool is_link = false;
};

// Made by another program than ours, which takes any name for an entry.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace pelorin
