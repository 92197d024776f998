#pragma once

#include <QtGlobal>

// The library is built with hidden symbols; only what hosts and the library's own tests use is exported.
#if defined(ORVBUTTON_BUILDING)
#define ORVBUTTON_EXPORT Q_DECL_EXPORT
#else
#define ORVBUTTON_EXPORT Q_DECL_IMPORT
#endif
