/*
 * Defines the logging category that the header declares.
 */
#include "widgets/UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "quillon.ui")
