#include "widgets/DesktopIcon.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {
struct ThemeLookups {
    QString theme;
    QStringList folders;
    bool checked = false;
    bool present = false;
    QHash<QString, QIcon> found; // a null icon for a name the theme lacks
};

bool ThemeInstalled(const QString& theme, const QStringList& folders) {
    // hicolor is where programs put their own application icons, the fallback of every theme, not a
    // desktop's choice: Qt names it when no desktop set one. Searching it for action icons only costs the
    // reading of its index (a few milliseconds of every start) to find nothing.
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        return false;
    return std::any_of(folders.begin(), folders.end(), [&theme](const QString& folder) {
        return QFileInfo::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme"));
    });
}
} // namespace

QIcon DesktopIcon(const QString& name, const QIcon& fallback) {
    static ThemeLookups lookups;
    const QString theme = QIcon::themeName();
    const QStringList folders = QIcon::themeSearchPaths();
    if (!lookups.checked || theme != lookups.theme || folders != lookups.folders)
        lookups = ThemeLookups{theme, folders, true, ThemeInstalled(theme, folders), {}};
    if (name.isEmpty() || !lookups.present)
        return fallback;
    auto known = lookups.found.constFind(name);
    if (known == lookups.found.constEnd())
        known = lookups.found.insert(name, QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon());
    return known->isNull() ? fallback : *known;
}

namespace {
QString PicturePath(const QString& name, int side) {
    return QStringLiteral(":/pictures/%1x%1/apps/%2.png").arg(side).arg(name);
}

// One of the program's pictures at the sizes it was drawn at, each read only when a button first shows it
// at (about) that size: QIcon::addFile decodes every file it is given at once, a few milliseconds of every
// start for pictures most of which are never shown at that size.
class OwnPictureEngine final : public QIconEngine {
public:
    OwnPictureEngine(QString name, QList<int> sizes) : name_(std::move(name)), sizes_(std::move(sizes)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (sizes_.isEmpty() || size.isEmpty())
            return QPixmap();
        const QSize wanted = actualSize(size, mode, state);
        const QString key =
            QStringLiteral("%1-%2x%3-%4").arg(name_).arg(wanted.width()).arg(wanted.height()).arg(int(mode));
        QPixmap drawn;
        if (QPixmapCache::find(key, &drawn))
            return drawn;
        const int side = std::max(wanted.width(), wanted.height());
        // The smallest drawing at least as large as asked, else the largest there is.
        const auto larger =
            std::find_if(sizes_.begin(), sizes_.end(), [side](int drawnSide) { return drawnSide >= side; });
        const int source = larger != sizes_.end() ? *larger : sizes_.last();
        // Read as PNG and nothing else: a reader left to guess loads every image plugin to ask it, which a
        // start in the tray otherwise never does.
        QImageReader reader(PicturePath(name_, source), "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (image.size() != wanted)
            image = image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        drawn = QPixmap::fromImage(std::move(image));
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        QPixmapCache::insert(key, drawn);
        return drawn;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : qreal(1);
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // The pictures are square; one is never made larger than its largest drawing.
        const int side = std::min({size.width(), size.height(), sizes_.isEmpty() ? 0 : sizes_.last()});
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> available;
        for (const int side : sizes_)
            available.append(QSize(side, side));
        return available;
    }

    QString key() const override { return QStringLiteral("OwnPictureEngine"); }
    QIconEngine* clone() const override { return new OwnPictureEngine(name_, sizes_); }
    bool isNull() override { return sizes_.isEmpty(); }

private:
    QString name_;
    QList<int> sizes_; // ascending
};
} // namespace

QIcon OwnPicture(const QString& name, int largest) {
    QList<int> sizes;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (side <= largest && QFileInfo::exists(PicturePath(name, side)))
            sizes.append(side);
    }
    if (sizes.isEmpty())
        return QIcon();
    return QIcon(new OwnPictureEngine(name, sizes));
}

void AddClearButton(QLineEdit* line) {
    // Qt's own clear button asks the style, which searches the theme (hicolor too) for "edit-clear".
    auto* clear = new QAction(DesktopIcon(QStringLiteral("edit-clear"), OwnPicture(QStringLiteral("Clear"))),
                              QStringLiteral("清除"), line);
    clear->setObjectName(QStringLiteral("actClear"));
    line->addAction(clear, QLineEdit::TrailingPosition);
    // After adding: the line shows the action's button as the action's change says.
    clear->setVisible(!line->text().isEmpty());
    QObject::connect(clear, &QAction::triggered, line, [line] {
        // As a user would clear it: one step on the undo stack, and textEdited for whoever listens.
        line->selectAll();
        line->del();
        line->setFocus(Qt::OtherFocusReason);
    });
    QObject::connect(line, &QLineEdit::textChanged, clear,
                     [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
}
