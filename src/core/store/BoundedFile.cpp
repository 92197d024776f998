#include "store/BoundedFile.h"

#include "services/ErrorOut.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 kSliceBytes = 1 << 20;

// Closes the descriptor however the read ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

QString KindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("命名管道（FIFO）");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("设备");
    if (S_ISSOCK(mode))
        return QStringLiteral("套接字");
    return QStringLiteral("特殊文件");
}

QString SizeText(qint64 bytes) {
    if (bytes % (qint64{1024} * 1024) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (qint64{1024} * 1024));
    return QStringLiteral("%1 字节").arg(bytes);
}

QString SystemError() {
    return qt_error_string(errno);
}
} // namespace

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error,
                                          const std::function<bool(qint64 bytesRead)>& progress) {
    // Opened without waiting: a FIFO with no writer would otherwise hold the open until one comes.
    const QByteArray name = QFile::encodeName(path);
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        SetError(error, QStringLiteral("无法打开它（%1）").arg(SystemError()));
        return std::nullopt;
    }
    // The kind of what was opened, not of what the name pointed to a moment before.
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        SetError(error, QStringLiteral("无法读取它的信息（%1）").arg(SystemError()));
        return std::nullopt;
    }
    if (S_ISDIR(status.st_mode)) {
        SetError(error, QStringLiteral("它是一个文件夹，不是文件"));
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        SetError(error, QStringLiteral("它不是普通文件，而是%1，不会读取").arg(KindOf(status.st_mode)));
        return std::nullopt;
    }
    // A regular file that already says it is too large is refused unread; one that says less is still
    // counted as it is read.
    const QString tooLarge = QStringLiteral("文件太大：大于 %1").arg(SizeText(maxBytes));
    if (status.st_size > maxBytes) {
        SetError(error, tooLarge);
        return std::nullopt;
    }
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);

    QByteArray bytes;
    // The reported size is only a hint for the buffer; the limit is kept on what is actually read.
    if (status.st_size > 0)
        bytes.reserve(qsizetype(status.st_size) + 1);
    qint64 total = 0;
    for (;;) {
        // One byte past the limit is enough to know the file is too large.
        const qint64 want = std::min(kSliceBytes, maxBytes + 1 - total);
        bytes.resize(qsizetype(total + want));
        const ssize_t got = ::read(file.Get(), bytes.data() + total, size_t(want));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            SetError(error, QStringLiteral("读取失败（%1）").arg(SystemError()));
            return std::nullopt;
        }
        total += got;
        bytes.resize(qsizetype(total));
        if (total > maxBytes) {
            SetError(error, tooLarge);
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        if (progress && !progress(total))
            return std::nullopt;
    }
}
