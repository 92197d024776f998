#pragma once

#include <QDateTime>
#include <QString>

// The members the main window (and any other caller) reaches on a window it holds. A window offers the
// ones its callers ask for; the defaults do nothing, so a window without, say, Edit simply ignores it.
class IChildWindow {
public:
    virtual ~IChildWindow() = default;
    // A child window: its date (an invalid date-time means today). Shows the window, brings it to the
    // front and reloads its lists for that date.
    virtual void ShowMe(const QDateTime& date) = 0;
    // True when the window handles AddNew, Edit, Delete and LoadData itself.
    virtual bool IsCanEdit() const = 0;
    virtual void AddNew() {}
    virtual void Edit() {}
    virtual void Delete() {}
    virtual void LoadData() {}
    virtual void CloseMe() {}
};

// What other windows read and write on the main window: its current date and its help text.
// The main window installs itself as the Service<IMainFrame>; while none is installed, MainFrame()
// answers with today and ignores the help text, so editors work before and without a main window.
class IMainFrame {
public:
    virtual ~IMainFrame() = default;
    // The date picker's value: a calendar day with the time of day it was set at.
    virtual QDateTime CurrentDate() const = 0;
    virtual void SetHelpText(const QString& text) = 0;
    // Copies the to-do list into gNotes and writes the note file; without a main window, writes gNotes.
    virtual void SaveToDo() = 0;
};

IMainFrame& MainFrame();
