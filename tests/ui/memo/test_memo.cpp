/*
 * Drives the memo window through QtTest and checks the text and placement it leaves in the ini
 * file. Most tests build a World, show the memo, act on it and close it, then compare ReadIni with
 * the expected value or show the memo again. Sizes on screen are pixels while stored ones are
 * twips, so the helpers convert between them with the primary screen's resolution. World must come
 * first in a test, because it makes sure of the program folder and removes the memo at the end.
 */
#include "Fakes.h"

#include "app/QtAppHost.h"
#include "memo/MemoStore.h"
#include "memo/frmMemo.h"
#include "store/IniFile.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QScreen>
#include <QtTest>

namespace {
struct World {
    TestServices services;
    World() {
        QString error;
        if (!EnsureProgramFolder(&error))
            qFatal("no program folder: %s", qPrintable(error));
    }
    // Runs before services is destroyed, so the memo goes while the test services still exist.
    // With no memo left, deleting null does nothing.
    ~World() { delete frmMemo::Instance(); }
};

qreal Dpi() {
    return QGuiApplication::primaryScreen()->logicalDotsPerInch();
}

// The first place: the frame in the top right corner of the work area, away from the main window's toolbar
// buttons on the left. The fallback's 500 twips square is below the memo's smallest size, which wins.
QRect FirstPlacement(const QWidget* memo) {
    const MemoPlacement p = FallbackMemoPlacement();
    const QSize size = QSize(int(TwipsToPixels(p.width, Dpi())), int(TwipsToPixels(p.height, Dpi())))
                           .expandedTo(memo->minimumSize());
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Width of the left and right window borders together; zero if the platform draws no frame.
    const int frame = memo->frameGeometry().width() - memo->width();
    // QRect::right() is left + width - 1, hence the + 1: a work area 800 wide from 0 has right()
    // 799, and the frame must end at 800.
    return QRect(QPoint(work.right() + 1 - size.width() - frame, work.top()), size);
}

QString StoredPlacement(const QRect& placed) {
    return FormatMemoPlacement({PixelsToTwips(placed.x(), Dpi()), PixelsToTwips(placed.y(), Dpi()),
                                PixelsToTwips(placed.width(), Dpi()), PixelsToTwips(placed.height(), Dpi())});
}

QPlainTextEdit* Text(frmMemo* memo) {
    return memo->findChild<QPlainTextEdit*>(QStringLiteral("txtMyRemind"));
}

// pos() includes the frame and size() leaves it out, matching what move() and resize() take.
// geometry() would shift the position by the frame.
QRect Placement(const QWidget* window) {
    return QRect(window->pos(), window->size());
}

// Closes the memo as the user does and waits until it is gone.
void CloseMemo() {
    // The QPointer turns null when the memo is destroyed, which the last check waits for while
    // events run. A failed check here leaves only this helper, not the calling test.
    QPointer<frmMemo> memo = frmMemo::Instance();
    QVERIFY(memo);
    QVERIFY(memo->close());
    QTRY_VERIFY(!memo);
}
} // namespace

class TestMemo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aToolWindowAboveTheOthers() {
        World world;
        frmMemo* memo = frmMemo::ShowMemo();
        QCOMPARE(memo->windowTitle(), QStringLiteral("备忘录"));
        const Qt::WindowFlags flags = memo->windowFlags();
        // The window type is a value of several bits, so it is masked and compared whole; Qt::Tool
        // shares bits with Qt::Dialog and Qt::Popup.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(memo->isVisible());
        // One memo: asking again gives the same window.
        QCOMPARE(frmMemo::ShowMemo(), memo);
        // The text fills the window.
        QCOMPARE(Text(memo)->geometry(), memo->rect());
    }

    void twoLinesRoundTrip() {
        World world;
        frmMemo* memo = frmMemo::ShowMemo();
        Text(memo)->setFocus();
        QTest::keyClicks(Text(memo), QStringLiteral("call Li"));
        QTest::keyClick(Text(memo), Qt::Key_Return);
        QTest::keyClicks(Text(memo), QStringLiteral("pay rent|soon"));
        // At 15 twips a pixel this is position 100, 200 and size 400 by 300: whole pixels, so
        // converting back loses nothing.
        memo->move(TwipsToPixels(1500, Dpi()), TwipsToPixels(3000, Dpi()));
        memo->resize(int(TwipsToPixels(6000, Dpi())), int(TwipsToPixels(4500, Dpi())));
        const QRect placed = Placement(memo);
        CloseMemo();
        QCOMPARE(ReadIni(QStringLiteral("MyRemind")), QStringLiteral("call Li|pay rent|soon"));
        QCOMPARE(ReadIni(QStringLiteral("FormMyRemind")), StoredPlacement(placed));
        // The offscreen screen has 96 dots per inch: 15 twips a pixel.
        QCOMPARE(Dpi(), 96.0);
        QCOMPARE(ReadIni(QStringLiteral("FormMyRemind")), QStringLiteral("001500003000006000004500"));

        // Opened again: the typed "|" comes back as a line break, in the same place.
        memo = frmMemo::ShowMemo();
        QCOMPARE(Text(memo)->toPlainText(), QStringLiteral("call Li\npay rent\nsoon"));
        QCOMPARE(Placement(memo), placed);
    }

    void placementThatCannotBeUsed_data() {
        QTest::addColumn<QString>("stored");
        // A null string tells the test to write no entry at all.
        QTest::newRow("empty ini") << QString();
        QTest::newRow("abc") << "abc";
        QTest::newRow("short") << "0015000030";
        QTest::newRow("negative left") << "-000300003000006000004500";
        // Well formed, but 999999 twips is about 66666 pixels each way.
        QTest::newRow("huge") << "001500003000999999999999";
        QTest::newRow("on no screen") << "900000900000006000004500";
    }
    void placementThatCannotBeUsed() {
        QFETCH(QString, stored);
        World world;
        if (!stored.isNull())
            QVERIFY(WriteIni(QStringLiteral("FormMyRemind"), stored));
        frmMemo* memo = frmMemo::ShowMemo();
        QCOMPARE(Placement(memo), FirstPlacement(memo));
        // Checks the corner directly, without the arithmetic in FirstPlacement.
        QCOMPARE(memo->frameGeometry().topRight(),
                 QGuiApplication::primaryScreen()->availableGeometry().topRight());
        QVERIFY(memo->minimumSize().width() > 100);
        QVERIFY(Text(memo)->toPlainText().isEmpty());
    }

    void singleCharacterIsNotLoaded() {
        World world;
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), QStringLiteral(" x ")));
        frmMemo* memo = frmMemo::ShowMemo();
        QCOMPARE(Text(memo)->toPlainText(), QString());
        const QRect placed = Placement(memo);
        QCOMPARE(placed, FirstPlacement(memo));
        CloseMemo();
        // The next close stores what the window held: nothing.
        QCOMPARE(ReadIni(QStringLiteral("MyRemind")), QString());
        QCOMPARE(ReadIni(QStringLiteral("FormMyRemind")), StoredPlacement(placed));
    }

    void bigTextIsKeptWhole() {
        World world;
        QString text;
        for (int i = 0; i < 50000; ++i)
            text += QStringLiteral("第%1行\r\n").arg(i);
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), MemoTextToStore(text)));
        frmMemo* memo = frmMemo::ShowMemo();
        QString shown = text;
        // The text box gives line ends back as a single "\n".
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(Text(memo)->toPlainText(), shown);
        CloseMemo();
        QCOMPARE(ReadIni(QStringLiteral("MyRemind")), MemoTextToStore(text));
    }

    void quittingSavesTheMemo() {
        World world;
        QtAppHost host;
        // Declared after host, so it is destroyed before the host it points to.
        ServiceGuard<IAppHost> hostGuard(&host);
        frmMemo* memo = frmMemo::ShowMemo();
        QTest::keyClicks(Text(memo), QStringLiteral("before quitting"));
        host.CloseAllWindows();
        QCOMPARE(ReadIni(QStringLiteral("MyRemind")), QStringLiteral("before quitting"));
        // Four fields of six digits each.
        QCOMPARE(ReadIni(QStringLiteral("FormMyRemind")).size(), 24);
    }
};

QTEST_MAIN(TestMemo)
#include "test_memo.moc"
