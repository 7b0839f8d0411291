// Messages to the user: the catalogs that word them, and the error object that receives them.
#pragma once

#include <exception>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "host/base/object.h"
#include "host/exchange/message.h"

namespace pelorin {

constexpr std::string_view kStepCatalog = "VRNStepMsg";

// A section of a catalog. The sections are in host/exchange/catalog, by topic.
class VRNMsgCatalog {
 public:
  struct Entry {
    std::string_view key;
    Severity severity;
    std::string_view text;  // "{0}" stands for the first parameter
  };

  VRNMsgCatalog(std::string_view catalog, std::initializer_list<Entry> entries);

  // Throws VRNError for a key that the catalog lacks.
  static Message BuildMessage(std::string_view key,
                              const VRNListValVRNUnicodeString& parameters = {},
                              std::string_view catalog = kStepCatalog);
};

class VRNIExchangeLogError : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT PutMessage(const Message& message) = 0;
};
using VRNIExchangeLogError_var = Var<VRNIExchangeLogError>;

// The error object of a conversion. It hands each message to the report and to the journal.
class VRNExchangeErr final : public Implements<VRNExchangeErr, VRNIExchangeLogError> {
 public:
  static constexpr int kInformationLevel = 2;

  HRESULT PutMessage(const Message& message) override;
  // From kInformationLevel on, a running commentary is wanted. It follows the trace level.
  static int GetCurLevel();
};

// Null outside a conversion.
VRNExchangeErr* GetExchangeErr();

// These say a message as the error object does, and need none.
void PutMessage(Message message);
void PutMsg(std::string_view key, std::string_view catalog = kStepCatalog);
void PutMsgPars(const VRNListValVRNUnicodeString& parameters, std::string_view key,
                std::string_view catalog = kStepCatalog);
void PutUnicodeMessage(VRNUnicodeString text, Severity severity);
// What begins a message about a file's content: its name and ": ", as the reader's warnings begin;
// empty for no path.
VRNUnicodeString FilePrefix(std::string_view path);
// Tells the user that a file could not be used.
void CreateReportBoxErr(const VRNUnicodeString& file_name, std::string_view key,
                        std::string_view catalog);
// For the handlers that stop a host error: the user learns what it was. An interruption is not
// said here: the command says it once.
void PutError(const std::exception& error);

// Runs the work, which returns a result or nothing (S_OK); a host error that it throws is said,
// and the result is E_FAIL.
template <class Work>
HRESULT SayingHostErrors(Work&& work) {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
      std::forward<Work>(work)();
      return S_OK;
    } else {
      return std::forward<Work>(work)();
    }
  } catch (const VRNError& error) {
    PutError(error);
    return E_FAIL;
  }
}

// While one exists, messages say `shown` where they would say `real`: the user never learns the
// temporary path where a file of theirs was unpacked, only the file.
class [[nodiscard]] ShownPath {
 public:
  ShownPath(VRNUnicodeString real, VRNUnicodeString shown);
  ShownPath(const ShownPath&) = delete;
  ShownPath& operator=(const ShownPath&) = delete;
  ~ShownPath();
};

// The path that a file in `directory` means by `reference`: an absolute reference as it stands, a
// relative one joined to the directory. A reference that leaves a folder where an archive was
// unpacked is taken from the archive as from a folder in its own directory, where the user keeps
// the archive's neighbours: it never reaches the surroundings of the unpacked folder.
VRNUnicodeString ReferencedPath(std::string_view directory, std::string_view reference);

// The text as messages and the report say it, with every real path replaced by its shown one.
VRNUnicodeString ShownText(VRNUnicodeString text);

// How many errors have been said so far. A task compares it to be sure that a failure is explained.
int ErrorsSaid();

// While one exists, an error is said as a defect: the failure costs the result only one piece.
class [[nodiscard]] ErrorsAsDefects {
 public:
  ErrorsAsDefects();
  ErrorsAsDefects(const ErrorsAsDefects&) = delete;
  ErrorsAsDefects& operator=(const ErrorsAsDefects&) = delete;
  ~ErrorsAsDefects();

 private:
  bool outer_;
};

}  // namespace pelorin
