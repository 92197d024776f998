#include "ClockChangeWatch.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcClockWatch, "quillon.platform.clock")

ClockChangeWatch::ClockChangeWatch(QObject* parent) : QObject(parent) {
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0 || !Arm()) {
        qCWarning(lcClockWatch) << "no clock-change timer; clock changes are seen within a minute:"
                                << ::strerror(errno);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ClockChangeWatch::OnReadable);
}

ClockChangeWatch::~ClockChangeWatch() {
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

// The timer itself never runs out in practice (ten years ahead); only its cancellation matters.
bool ClockChangeWatch::Arm() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    itimerspec when{};
    when.it_value.tv_sec = now.tv_sec + time_t(10) * 365 * 24 * 60 * 60;
    return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) == 0;
}

void ClockChangeWatch::OnReadable() {
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN)
        return;
    // Cancelled (ECANCELED) or run out: either way the clock is not where it was; the timer wants arming
    // again before it reports the next change.
    const bool changed = got < 0 && errno == ECANCELED;
    if (!Arm()) {
        qCWarning(lcClockWatch) << "the clock-change timer could not be armed again:" << ::strerror(errno);
        notifier_->setEnabled(false);
    }
    if (changed)
        Q_EMIT clockChanged();
}
