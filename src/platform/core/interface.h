#pragma once

#include <cstdint>
#include <memory>

namespace kiv {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// The identity of an interface. Typed queries compare the address of the one static id each
// interface declares, so two unrelated interfaces that share a GUID text stay distinct; queries
// by GUID text (from scripts) compare `guid`.
struct InterfaceId
{
    const char *guid; // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", kept verbatim
    const char *name; // the interface's name, for messages
};

// Declares the static identity of an interface class:
//   class IFoo : public IInterface { public: KIV_INTERFACE("{...}", IFoo) ... };
#define KIV_INTERFACE(guidText, Name)                                                              \
    static const ::kiv::InterfaceId &iid()                                                         \
    {                                                                                              \
        static const ::kiv::InterfaceId id {guidText, #Name};                                      \
        return id;                                                                                 \
    }

template<class... I> struct InterfaceList
{ };

// Inside an interface derived from other interfaces: a class that implements it answers queries
// for those too (a query for the base finds the derived). Each deriving interface lists its own
// direct bases; theirs follow from their own lists:
//   class IrDataItem : public IrDataValue
//   {
//   public:
//       KIV_INTERFACE("{...}", IrDataItem)
//       KIV_INTERFACE_BASES(IrDataItem, IrDataValue)
//   };
#define KIV_INTERFACE_BASES(Self, ...)                                                             \
    using InterfaceBasesOwner = Self;                                                              \
    using InterfaceBases = ::kiv::InterfaceList<__VA_ARGS__>;

// Base of every interface. Interfaces are abstract classes; an object answers for the interfaces
// it implements through its class's interface table. Counted objects are held by
// std::shared_ptr; non-counted ones (owned by their owner) are handed out as plain pointers.
class IInterface
{
public:
    KIV_INTERFACE("{00000000-0000-0000-C000-000000000046}", IInterface)

    // Sets *obj to the object's implementation of `id` and answers S_OK, or sets it to nullptr and
    // answers E_NOINTERFACE.
    virtual HRESULT QueryInterface(const InterfaceId &id, void **obj) = 0;

protected:
    virtual ~IInterface() = default;
};

using IInterfacePtr = std::shared_ptr<IInterface>;

} // namespace kiv
