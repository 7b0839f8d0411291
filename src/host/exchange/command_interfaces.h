// The interfaces through which the host's commands reach a file type's module.
#pragma once

#include "host/document/document.h"

namespace pelorin {

class VRNIPersistent : public virtual VRNBaseUnknown {
 public:
  virtual bool IsSaveable() = 0;
  virtual void LoadFromFile(const VRNUnicodeString& path) = 0;
};

class VRNInit : public virtual VRNBaseUnknown {
 public:
  virtual void InitData() = 0;
  // The document's root object, if it is of the named class or offers the named interface.
  virtual VRNBaseUnknown_var GetRootObject(std::string_view interface_name) = 0;
};

class VRNIEditor : public virtual VRNBaseUnknown {
 public:
  // The native document that the user works on; null when there is none.
  virtual VRNDocument_var GetEditedObject() = 0;
};

class VRNIExchangeDocument : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT CleanUp() = 0;
};

class VRNIConvert : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT SaveDocumentAs(VRNDocument* document, const VRNUnicodeString& target) = 0;
};

// Offered by the export types: late types named "<source type>_<target type>".
class VRNIExportTypeManager : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT ExportData(const VRNUnicodeString& input, const VRNUnicodeString& output) = 0;
  virtual HRESULT ExportDocument(VRNDocument* document, const VRNUnicodeString& target) = 0;
};

class VRNIDXConvert : public virtual VRNBaseUnknown {
 public:
  // An empty directory means the input's. On success the type is that of the file written.
  virtual HRESULT ConvertFile(const VRNUnicodeString& input, const VRNUnicodeString& directory,
                              VRNUnicodeString& target_type) = 0;
};

class VRNIProductSelection : public virtual VRNBaseUnknown {
 public:
  // Appends the root products of the kept files; their documents are linked under the father's.
  virtual HRESULT CreateProducts(VRNProduct* father, std::vector<VRNIProduct_var>& created) = 0;
};

// Chooses, of the files that the user wants to insert, those that it can make products of.
class VRNIProductFileSelection : public VRNIProductSelection {
 public:
  // Found also by a query for a product selection.
  static const VRNMetaClass& MetaObject() {
    static const VRNMetaClass kInterface(typeid(VRNIProductFileSelection),
                                         {MetaClassOf<VRNIProductSelection>()});
    return kInterface;
  }

  virtual size_t GetSelectionCount() = 0;
  virtual const VRNListValVRNUnicodeString& GetRecognizedPathExtensions() = 0;
  virtual HRESULT GetCurrentFiles(VRNListValVRNUnicodeString& files) = 0;
  // Takes those files out of the list. A failure leaves the files that stay in it unjudged.
  virtual HRESULT KeepRecognizedFiles(VRNListValVRNUnicodeString& files) = 0;
  virtual HRESULT UnkeepAll() = 0;
};

// The multi-system selection's way of being given files; it takes from the list those it keeps.
class VRNIHexaformFileSelection : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT KeepFiles(VRNListValVRNUnicodeString& files) = 0;
};

// The bookkeeping of a file selection.
class VRNPrdCommonFileSelection
    : public Implements<VRNPrdCommonFileSelection, VRNIProductFileSelection> {
 public:
  explicit VRNPrdCommonFileSelection(VRNListValVRNUnicodeString extensions)
      : extensions_(std::move(extensions)) {}

  size_t GetSelectionCount() override { return files_.size(); }
  const VRNListValVRNUnicodeString& GetRecognizedPathExtensions() override { return extensions_; }
  HRESULT GetCurrentFiles(VRNListValVRNUnicodeString& files) override;
  HRESULT KeepRecognizedFiles(VRNListValVRNUnicodeString& files) override;
  HRESULT UnkeepAll() override;

 protected:
  // Moves the recognised files out of the list.
  VRNListValVRNUnicodeString TakeRecognized(VRNListValVRNUnicodeString& files) const;

 private:
  VRNListValVRNUnicodeString extensions_;
  VRNListValVRNUnicodeString files_;
};

}  // namespace pelorin
