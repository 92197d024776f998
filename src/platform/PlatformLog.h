#pragma once

#include <QLoggingCategory>

// The Linux services' log ("quillon.platform"): why a service did nothing, when it returns false or goes on
// without what failed. Never the user's own words.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
