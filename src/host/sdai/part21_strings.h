// Strings between UTF-8 and what stands between the apostrophes in an exchange file.
#pragma once

#include <string>
#include <string_view>

namespace pelorin {

// Whether the text is the same in both forms, as nearly all are.
bool IsPlainPart21String(std::string_view text);

// The result is always valid UTF-8. A backslash that begins no escape stands for itself, as in the
// paths that some systems write, and so does a byte of ISO 8859-1 that is no part of UTF-8.
std::string DecodePart21String(std::string_view written);

// Uses only the printable ASCII characters, which every edition of the format allows.
void AppendPart21String(std::string_view text, std::string& written);

}  // namespace pelorin
