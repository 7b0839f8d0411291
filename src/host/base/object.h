// The object model: counted references, interface queries, metaclasses and late types.
//
// An interface is an abstract class that derives virtually from VRNBaseUnknown. A component names
// the interfaces it offers by deriving from Implements<Self, Interfaces...>, is made by New<Self>()
// and is held by a Var, which queries whatever is assigned to it.
#pragma once

#include <concepts>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/base/errors.h"
#include "host/base/text.h"

namespace pelorin {

class VRNObject;

// What is known of a class without an object of it.
class VRNMetaClass {
 public:
  VRNMetaClass(const std::type_info& type, std::vector<const VRNMetaClass*> bases);

  const VRNString& Name() const { return name_; }
  // Whether it is, derives from or implements the given class or interface.
  bool IsAKindOf(std::string_view name) const;
  bool IsAKindOf(const std::type_info& type) const;

 private:
  const std::type_info* type_;
  VRNString name_;
  std::vector<const VRNMetaClass*> bases_;
};

class VRNBaseUnknown {
 public:
  VRNBaseUnknown() = default;
  VRNBaseUnknown(const VRNBaseUnknown&) = delete;
  VRNBaseUnknown& operator=(const VRNBaseUnknown&) = delete;
  virtual ~VRNBaseUnknown() = default;

  // An extension shares the count of the object it extends.
  void AddRef();
  void Release();

  // This object, the one it extends or another of that one's extensions, as the given interface
  // or class; null when none of them is one. The result is borrowed.
  template <class Interface>
  Interface* QueryInterface() {
    if (auto* self = dynamic_cast<Interface*>(this)) return self;
    return dynamic_cast<Interface*>(FindRelative(typeid(Interface)));
  }

  virtual const VRNMetaClass& GetMetaObject() const = 0;
  virtual std::string_view IsA() const { return GetMetaObject().Name(); }
  virtual bool IsAKindOf(std::string_view name) const { return GetMetaObject().IsAKindOf(name); }

 protected:
  // The late-typed object that this one extends; null when it stands alone, and in a constructor.
  VRNObject* Extended() const { return extended_; }

 private:
  friend class VRNObject;

  virtual VRNBaseUnknown* FindRelative(const std::type_info& type);

  int references_ = 0;
  VRNObject* extended_ = nullptr;
};

// A counted reference, and the type behind every name that ends in "_var". Made from an object of
// another type, it holds the result of the query, which may be null.
template <class T>
class Var {
 public:
  Var() = default;
  Var(std::nullptr_t) {}
  template <std::derived_from<VRNBaseUnknown> Other>
  Var(Other* object) {
    if constexpr (std::derived_from<Other, T>) {
      object_ = object;
    } else if (object) {
      object_ = object->template QueryInterface<T>();
    }
    counted_ = object_;
    if (counted_) counted_->AddRef();
  }
  template <class Other>
  Var(const Var<Other>& other) : Var(other.get()) {}
  Var(const Var& other) : object_(other.object_), counted_(other.counted_) {
    if (counted_) counted_->AddRef();
  }
  Var(Var&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)),
        counted_(std::exchange(other.counted_, nullptr)) {}
  Var& operator=(Var other) noexcept {
    std::swap(object_, other.object_);
    std::swap(counted_, other.counted_);
    return *this;
  }
  ~Var() {
    if (counted_) counted_->Release();
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const Var& a, const Var& b) { return a.object_ == b.object_; }

  // Using a null reference is a host error, not a crash.
  T* operator->() const { return &**this; }
  T& operator*() const {
    if (!object_) throw VRNError("An object that the operation needs is missing.");
    return *object_;
  }

 private:
  T* object_ = nullptr;
  // The same object; kept apart so that a Var can be copied and destroyed while T is incomplete.
  VRNBaseUnknown* counted_ = nullptr;
};

using VRNBaseUnknown_var = Var<VRNBaseUnknown>;

template <class Class, class... Arguments>
Var<Class> New(Arguments&&... arguments) {
  return Var<Class>(new Class(std::forward<Arguments>(arguments)...));
}

template <class T>
const VRNMetaClass* MetaClassOf() {
  if constexpr (requires { T::MetaObject(); }) {
    return &T::MetaObject();
  } else {
    static const VRNMetaClass kInterface(typeid(T), {});
    return &kInterface;
  }
}

// The adapter between a class and all its interfaces: it gives the class their operations to
// override and the metaclass that announces them. One of the bases may be another component.
template <class Self, class... Bases>
class Implements : public virtual VRNBaseUnknown, public Bases... {
 public:
  using Bases::Bases...;

  static const VRNMetaClass& MetaObject() {
    static const VRNMetaClass kClass(typeid(Self),
                                     {MetaClassOf<VRNBaseUnknown>(), MetaClassOf<Bases>()...});
    return kClass;
  }
  const VRNMetaClass& GetMetaObject() const override { return MetaObject(); }
};

// An object whose type is a name. What it can do comes from the classes that are registered as
// extensions of that name; each is made when it is first asked for and lives as long as the object.
class VRNObject : public Implements<VRNObject> {
 public:
  explicit VRNObject(VRNString late_type) : late_type_(std::move(late_type)) {}

  std::string_view IsA() const override { return late_type_; }
  bool IsAKindOf(std::string_view name) const override;

 private:
  friend class VRNBaseUnknown;

  VRNBaseUnknown* FindRelative(const std::type_info& type) final;

  VRNString late_type_;
  std::vector<std::unique_ptr<VRNBaseUnknown>> extensions_;
};

// A new object of the late type, as one of its interfaces; null when no extension offers it.
template <class Interface>
Var<Interface> NewLateTyped(std::string_view late_type) {
  return New<VRNObject>(VRNString(late_type));
}

}  // namespace pelorin
