#pragma once

#include "OrvButtonGlobal.h"

#include <QString>

#include <cstdint>

// The four self-registration entry points of the library, as C functions so that a host can find them
// with dlsym/QLibrary without any header of the library.
//
// Results are HRESULT-style numbers: 0 (S_OK) success, 1 (S_FALSE) "no", negative values are errors.
//
// The per-user component registry is the ini file OrvRegistry::Path():
//   [ProgID]   <program identifier> = <class identifier>
//   [CLSID]    <class identifier>/ProgID = <program identifier>
//              <class identifier>/InprocServer = <absolute path of the library>
//
// DllGetClassObject(clsid, iid, &object) hands out a class factory for `clsid` when `iid` is
// "IClassFactory" (or "IUnknown"): a QObject the caller owns and deletes, with the invokable method
// `QWidget* CreateInstance(QWidget* parent)`.
extern "C" {
ORVBUTTON_EXPORT std::int32_t DllRegisterServer(void);
ORVBUTTON_EXPORT std::int32_t DllUnregisterServer(void);
ORVBUTTON_EXPORT std::int32_t DllGetClassObject(const char* clsid, const char* iid, void** object);
ORVBUTTON_EXPORT std::int32_t DllCanUnloadNow(void);
}

namespace OrvRegistry {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kFalse = 1;
inline constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kNoInterface = static_cast<std::int32_t>(0x80004002u);
inline constexpr std::int32_t kPointer = static_cast<std::int32_t>(0x80004003u);
inline constexpr std::int32_t kClassNotAvailable = static_cast<std::int32_t>(0x80040111u);
inline constexpr std::int32_t kSelfRegClass = static_cast<std::int32_t>(0x80040201u);

// $XDG_CONFIG_HOME/OrvComponents/registry.ini
ORVBUTTON_EXPORT QString Path();
// Where this library was loaded from.
ORVBUTTON_EXPORT QString LibraryPath();
} // namespace OrvRegistry
