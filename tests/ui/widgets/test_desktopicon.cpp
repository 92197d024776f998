#include "TestData.h"

#include "widgets/DesktopIcon.h"

#include <QPixmap>
#include <QtTest>

#include <algorithm>

// A desktop icon comes from the theme when the desktop has a theme with that icon, and the program's own
// picture in every other case, without searching a theme that is not there.
class TestDesktopIcon : public QObject {
    Q_OBJECT

private:
    QIcon fallback_;
    QStringList paths_;
    QString theme_;

private Q_SLOTS:
    void initTestCase() {
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        fallback_ = QIcon(picture);
        paths_ = QIcon::themeSearchPaths();
        theme_ = QIcon::themeName();
        QIcon::setThemeSearchPaths({TestDataPath(QStringLiteral("icons"))});
    }
    void cleanupTestCase() {
        QIcon::setThemeSearchPaths(paths_);
        QIcon::setThemeName(theme_);
    }

    void PicksThemeIconOrFallback_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fromTheme");
        QTest::newRow("theme has it")
            << QStringLiteral("FixtureTheme") << QStringLiteral("document-new") << true;
        QTest::newRow("theme lacks it")
            << QStringLiteral("FixtureTheme") << QStringLiteral("go-jump") << false;
        QTest::newRow("no theme") << QString() << QStringLiteral("document-new") << false;
        // What Qt names when no desktop chose a theme; it is not searched even when it has the icon.
        QTest::newRow("hicolor") << QStringLiteral("hicolor") << QStringLiteral("document-new") << false;
        QTest::newRow("theme not installed")
            << QStringLiteral("NoSuchTheme") << QStringLiteral("document-new") << false;
        QTest::newRow("no name") << QStringLiteral("FixtureTheme") << QString() << false;
    }
    void PicksThemeIconOrFallback() {
        QFETCH(QString, theme);
        QFETCH(QString, name);
        QFETCH(bool, fromTheme);
        QIcon::setThemeName(theme);
        // Asked twice: the second answer is the remembered first.
        for (int i = 0; i < 2; ++i) {
            const QIcon icon = DesktopIcon(name, fallback_);
            QVERIFY(!icon.isNull());
            QCOMPARE(icon.cacheKey() == fallback_.cacheKey(), !fromTheme);
            if (fromTheme)
                QCOMPARE(icon.name(), name);
        }
    }

    // The program's own pictures come drawn at fixed sizes (no SVG is read for them); a name the program
    // has no picture for gives a null icon.
    void ownPicturesComeInTheirSizes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("largest");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("program icon")
            << QStringLiteral("quillon") << 256 << QList<int>{16, 22, 24, 32, 48, 64, 128, 256};
        QTest::newRow("window icon, up to 128")
            << QStringLiteral("quillon") << 128 << QList<int>{16, 22, 24, 32, 48, 64, 128};
        QTest::newRow("toolbar") << QStringLiteral("New") << 256 << QList<int>{16, 24, 32, 48};
        QTest::newRow("clear button") << QStringLiteral("Clear") << 256 << QList<int>{16, 24, 32, 48};
        QTest::newRow("unknown") << QStringLiteral("NoSuchPicture") << 256 << QList<int>{};
    }
    void ownPicturesComeInTheirSizes() {
        QFETCH(QString, name);
        QFETCH(int, largest);
        QFETCH(QList<int>, sizes);
        const QIcon icon = OwnPicture(name, largest);
        QCOMPARE(icon.isNull(), sizes.isEmpty());
        QList<int> available;
        for (const QSize& size : icon.availableSizes()) {
            QCOMPARE(size.width(), size.height());
            available.append(size.width());
        }
        std::sort(available.begin(), available.end());
        QCOMPARE(available, sizes);
        if (sizes.isEmpty())
            return;
        // Each size as asked, from the drawing at least as large (or the largest), never enlarged.
        for (const int side : {16, 20, 24, 40, 48, 300}) {
            const QPixmap pixmap = icon.pixmap(side, side);
            QCOMPARE(pixmap.size(), QSize(std::min(side, sizes.last()), std::min(side, sizes.last())));
            QVERIFY(!pixmap.toImage().isNull());
        }
        // A disabled button shows the picture greyed, as Qt's own icons are.
        const QImage normal = icon.pixmap(24, 24).toImage();
        const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
        QCOMPARE(disabled.size(), normal.size());
        QVERIFY(disabled != normal);
        // At 200% the drawing twice the size is used.
        const QPixmap sharp = icon.pixmap(QSize(24, 24), 2.0);
        QCOMPARE(sharp.size(), QSize(48, 48));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
    }

    // A theme chosen later in the run is searched afresh.
    void FollowsThemeChange() {
        QIcon::setThemeName(QString());
        QCOMPARE(DesktopIcon(QStringLiteral("document-new"), fallback_).cacheKey(), fallback_.cacheKey());
        QIcon::setThemeName(QStringLiteral("FixtureTheme"));
        QCOMPARE(DesktopIcon(QStringLiteral("document-new"), fallback_).name(),
                 QStringLiteral("document-new"));
    }
};

QTEST_MAIN(TestDesktopIcon)
#include "test_desktopicon.moc"
