/*
 * Timestamps two moments of startup on standard error. An event filter on the application waits
 * for the main window's first expose, then removes itself and listens to the event dispatcher
 * instead, which reports the first idle moment with every visible window exposed. Each stage drops
 * its own hook, so neither line is printed twice.
 */
#include "StartupProbe.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void Report(const char* what) {
    std::fprintf(stderr, "startup-probe %s %lld\n", what, MonotonicNanoseconds());
    std::fflush(stderr);
}

// Expose events arrive at the QWindow, but the class is known to the widget, so the widget owning
// this handle is looked up; subclasses of QMainWindow match too.
bool IsMainWindow(const QWindow* window) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [window](const QWidget* widget) {
        return widget->windowHandle() == window && widget->inherits("QMainWindow");
    });
}

// Hidden widgets pass; a visible one that has no native window yet counts as not exposed.
bool EveryShownWindowExposed() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::all_of(windows.begin(), windows.end(), [](const QWidget* widget) {
        return !widget->isVisible() || (widget->windowHandle() && widget->windowHandle()->isExposed());
    });
}

class Probe final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType()) {
            auto* window = static_cast<QWindow*>(watched);
            // An expose event also comes when a window stops being exposed, hence the check of its
            // state.
            if (window->isExposed() && IsMainWindow(window)) {
                Report("mapped");
                qApp->removeEventFilter(this);
                // The expose is painted while it is handled; the first idle moment after it is the end of
                // the first complete paint.
                connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                        [this] {
                            // The connection stays, so the next idle moment tries again.
                            if (!EveryShownWindowExposed())
                                return;
                            Report("painted");
                            disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
                        });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void InstallStartupProbe(QApplication& app) {
    if (!qEnvironmentVariableIsSet("QUILLON_STARTUP_PROBE"))
        return;
    app.installEventFilter(new Probe(&app));
}
