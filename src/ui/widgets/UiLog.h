#pragma once

#include <QLoggingCategory>

// The windows' log ("quillon.ui"): what a window leaves unshown on purpose, such as a list that stays
// empty when the store cannot read it. Never what the user typed.
Q_DECLARE_LOGGING_CATEGORY(lcUi)
