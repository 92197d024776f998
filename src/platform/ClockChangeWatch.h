#pragma once

#include <QObject>

class QSocketNotifier;

// Tells when the wall clock was set: by the user, by a time service stepping it, or on waking from sleep
// (the kernel counts a resume as a change). The scheduler sleeps until its next minute of work on a timer
// whose clock stands still while the machine sleeps; with this it looks at once instead of up to a minute
// later. A kernel timer on the real-time clock that is cancelled by any change of that clock
// (TFD_TIMER_CANCEL_ON_SET) does the watching; where there is none, the scheduler's minute check remains.
class ClockChangeWatch final : public QObject {
    Q_OBJECT

public:
    explicit ClockChangeWatch(QObject* parent = nullptr);
    ~ClockChangeWatch() override;

    // False when the kernel gave no such timer.
    bool IsWatching() const { return fd_ >= 0; }

Q_SIGNALS:
    void clockChanged();

private:
    bool Arm();
    void OnReadable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
