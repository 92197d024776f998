#pragma once

#include <QLoggingCategory>

// The core's log ("quillon.core"): an error that is dropped on purpose leaves a warning here. Never the
// user's own words: no reminder text, no password, no contact field.
Q_DECLARE_LOGGING_CATEGORY(lcCore)
