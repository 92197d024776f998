/*
 * Defines the logging category through which the core reports its warnings.
 */
#include "services/CoreLog.h"

Q_LOGGING_CATEGORY(lcCore, "quillon.core")
