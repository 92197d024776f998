#include "FakesWindows.h"

#include "widgets/WindowHelpers.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {
QIcon Swatch(const QColor& color) {
    QPixmap pixmap(8, 8);
    pixmap.fill(color);
    return QIcon(pixmap);
}

QColor ColorOf(const QIcon& icon) {
    return icon.isNull() ? QColor() : icon.pixmap(8, 8).toImage().pixelColor(4, 4);
}

ImageList HeaderImages() {
    return ImageList{{QStringLiteral("Ascending"), QStringLiteral("Descending")},
                     {Swatch(Qt::green), Swatch(Qt::red)}};
}

QStringList Column(const QTreeWidget& list, int column) {
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts.append(list.topLevelItem(i)->text(column));
    return texts;
}

// Which header shows which picture: "" for none, "A" ascending, "D" descending.
QString Icons(const QTreeWidget& list) {
    QString marks;
    for (int c = 0; c < list.columnCount(); ++c) {
        const QColor color = ColorOf(list.headerItem()->icon(c));
        marks += color == QColor(Qt::green) ? QLatin1Char('A')
                 : color == QColor(Qt::red) ? QLatin1Char('D')
                                            : QLatin1Char('-');
    }
    return marks;
}

void Fill(QTreeWidget& list) {
    list.setColumnCount(3);
    const QList<QStringList> rows = {{"b", "2", "x"}, {"c", "1", "z"}, {"a", "3", "y"}};
    for (const QStringList& row : rows)
        list.addTopLevelItem(new QTreeWidgetItem(row));
}
} // namespace

class TestWindowHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sortOtherColumnThreeClicks() {
        QTreeWidget list;
        Fill(list);
        SortByColumn(&list, 1, HeaderImages());
        QCOMPARE(Column(list, 1), (QStringList{"1", "2", "3"}));
        QCOMPARE(Icons(list), QStringLiteral("-A-"));
        SortByColumn(&list, 1, HeaderImages());
        QCOMPARE(Column(list, 1), (QStringList{"3", "2", "1"}));
        QCOMPARE(Icons(list), QStringLiteral("-D-"));
        SortByColumn(&list, 1, HeaderImages());
        QCOMPARE(Column(list, 1), (QStringList{"1", "2", "3"}));
        QCOMPARE(Icons(list), QStringLiteral("-A-"));
    }

    void headerClicksSortOnceEach_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("orders"); // after the first, second and third click
        QTest::newRow("never-sorted first column") << 0 << QStringList{"D", "A", "D"};
        QTest::newRow("another column") << 1 << QStringList{"A", "D", "A"};
    }
    void headerClicksSortOnceEach() {
        QFETCH(int, column);
        QFETCH(QStringList, orders);
        QTreeWidget list;
        Fill(list);
        SortOnHeaderClick(&list, HeaderImages());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QHeaderView* header = list.header();
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        for (const QString& order : orders) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
            QString expected(list.columnCount(), QLatin1Char('-'));
            expected[column] = order.at(0);
            QCOMPARE(Icons(list), expected);
            QStringList sorted = Column(list, column);
            std::sort(sorted.begin(), sorted.end());
            if (order == QLatin1String("D"))
                std::reverse(sorted.begin(), sorted.end());
            QCOMPARE(Column(list, column), sorted);
        }
    }

    void aRefilledListIsSortedAgainAsItWas() {
        QTreeWidget list;
        Fill(list);
        SortAgain(&list); // never sorted: the order of adding stays
        const QStringList added = Column(list, 1);
        SortByColumn(&list, 1, HeaderImages());
        SortByColumn(&list, 1, HeaderImages());
        list.clear();
        Fill(list);
        QCOMPARE(Column(list, 1), added);
        SortAgain(&list);
        QCOMPARE(Column(list, 1), (QStringList{"3", "2", "1"}));
    }

    void neverSortedListCountsFirstColumnAscending() {
        QTreeWidget list;
        Fill(list);
        SortByColumn(&list, 0, HeaderImages());
        QCOMPARE(Column(list, 0), (QStringList{"c", "b", "a"}));
        QCOMPARE(Icons(list), QStringLiteral("D--"));
    }

    void anotherColumnSortsAscendingAndClearsTheOldIcon() {
        QTreeWidget list;
        Fill(list);
        SortByColumn(&list, 1, HeaderImages());
        SortByColumn(&list, 1, HeaderImages());
        SortByColumn(&list, 2, HeaderImages());
        QCOMPARE(Column(list, 2), (QStringList{"x", "y", "z"}));
        QCOMPARE(Icons(list), QStringLiteral("--A"));
        SortByColumn(&list, 7, HeaderImages()); // no such column: nothing changes
        QCOMPARE(Icons(list), QStringLiteral("--A"));
    }

    void toolbarImagesByKeyOrPosition_data() {
        QTest::addColumn<QStringList>("keys"); // "|" is a separator
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("by key") << QStringList{"new", "|", "del", "missing"}
                                << QStringList{"#ff0000", "", "#0000ff", ""};
        QTest::newRow("by position") << QStringList{"", "|", "", ""}
                                     << QStringList{"#ff0000", "", "#0000ff", "#ffff00"};
    }
    void toolbarImagesByKeyOrPosition() {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);
        const ImageList images{{"new", "edit", "del", "other"},
                               {Swatch(Qt::red), Swatch(Qt::green), Swatch(Qt::blue), Swatch(Qt::yellow)}};
        QToolBar toolbar;
        for (const QString& key : keys) {
            if (key == QLatin1String("|")) {
                toolbar.addSeparator();
            } else {
                toolbar.addAction(QStringLiteral("b"))->setObjectName(key);
            }
        }
        SetToolbarImages(&toolbar, images);
        QStringList got;
        for (QAction* action : toolbar.actions()) {
            const QColor color = ColorOf(action->icon());
            got.append(color.isValid() ? color.name() : QString());
        }
        QCOMPARE(got, expected);
    }

    void getOpenFile() {
        FakeFileDialog dialog;
        QCOMPARE(GetOpenFile(dialog, QStringLiteral("图片 (*.jpg)"), QString()), QString());
        QCOMPARE(dialog.lastFolder, QDir::homePath());
        QCOMPARE(dialog.lastFilter, QStringLiteral("图片 (*.jpg)"));

        QCOMPARE(GetOpenFile(dialog, QString(), QStringLiteral("/pics/old.jpg")),
                 QStringLiteral("/pics/old.jpg"));
        QCOMPARE(dialog.lastFolder, QStringLiteral("/pics"));

        dialog.chosen = QStringLiteral("/pics/new.jpg");
        QCOMPARE(GetOpenFile(dialog, QString(), QStringLiteral("/pics/old.jpg")),
                 QStringLiteral("/pics/new.jpg"));
    }

    void centerInWindow() {
        QWidget window;
        window.resize(400, 300);
        QWidget frame(&window);
        frame.resize(100, 50);
        frame.move(3, 4);
        CenterInWindow(&frame, &window);
        const QSize outer = window.frameGeometry().size();
        QCOMPARE(frame.pos(), QPoint(outer.width() / 2 - 50, outer.height() / 2 - 25));

        QWidget big(&window);
        big.resize(1000, 50);
        big.move(3, 4);
        CenterInWindow(&big, &window);
        QCOMPARE(big.pos(), QPoint(3, 4));
    }

    void setTopMostKeepsPlaceAndDoesNotActivate() {
        QWidget window;
        window.setGeometry(120, 130, 200, 100);
        SetTopMost(&window);
        QVERIFY(window.isVisible());
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(window.geometry().size(), QSize(200, 100));
    }

    void fillChild() {
        QWidget area;
        area.resize(500, 400);
        area.setContentsMargins(0, 0, 0, 0);
        QWidget child(&area);
        child.setGeometry(10, 10, 20, 20);
        FillChild(&child);
        QCOMPARE(child.geometry(), QRect(0, 0, 500, 400));
    }
};

QTEST_MAIN(TestWindowHelpers)
#include "test_windowhelpers.moc"
