// What a journal was told, by message key.
#pragma once

#include <string_view>

#include "host/exchange/journal.h"

namespace pelorin {

// The texts of the journal's messages with that key, in order.
inline VRNListValVRNUnicodeString MessageTexts(const Journal& journal, std::string_view key) {
  VRNListValVRNUnicodeString texts;
  for (const Message& message : journal.messages) {
    if (message.key == key) texts.push_back(message.text);
  }
  return texts;
}

}  // namespace pelorin
