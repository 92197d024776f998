/*
 * Gives callers the installed main window, or a fallback that answers with the current time and
 * saves gNotes directly.
 */
#include "widgets/ChildWindow.h"

#include "mainwindow/Notes.h"
#include "services/Clock.h"
#include "services/Service.h"

namespace {
class NoMainFrame final : public IMainFrame {
public:
    QDateTime CurrentDate() const override { return Now(); }
    void SetHelpText(const QString&) override {}
    void SaveToDo() override { gNotes.SaveNotes(); }
};
} // namespace

IMainFrame& MainFrame() {
    // The service is checked on each call, so a main window installed later takes over.
    static NoMainFrame none;
    return Service<IMainFrame>::IsSet() ? Service<IMainFrame>::Get() : none;
}
