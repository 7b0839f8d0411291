// The outside components that write semantic PMI: an engine that reads it from a part, and a
// writer that puts it into a STEP model. This host has neither; a module creates them by name.
#pragma once

#include "host/exchange/interfaces.h"

namespace pelorin {

class SdaiAppInstance;
class VRNIDXCreateSemanticPMI;

class VRNIDXGenericEngineSemanticPMI : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT Initialize(VRNBaseUnknown* settings) = 0;
  virtual HRESULT Read(const Var<VRNIExchangeSemanticAnnotationRepresentation>& representation,
                       int flags) = 0;
  // Writes what was read through the writer.
  virtual HRESULT Write(VRNIDXCreateSemanticPMI& writer) = 0;
  virtual HRESULT Reserved4() = 0;
  // The instance that was written for the graphic annotation, which the module names by the node
  // that it read it from.
  virtual HRESULT GetSemanticItem(const void* graphic_node, SdaiAppInstance*& item) = 0;
};

class VRNIDXCreateSemanticPMI : public virtual VRNBaseUnknown {
 public:
  // The output is the module's carrier of the model being written.
  virtual HRESULT Begin(const VRNIExchangeOutputDocument_var& output) = 0;
  virtual HRESULT End() = 0;
};

}  // namespace pelorin
