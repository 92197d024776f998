#include "widgets/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
struct Seen {
    QString title;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Shows the box and, once it is up, notes what it offers and presses `press` (NoButton: Enter, Esc if
// `escape`).
IMessageBox::Answer ShowAndPress(const std::function<IMessageBox::Answer()>& show, Seen& seen,
                                 QMessageBox::StandardButton press, bool escape = false) {
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        seen.title = box->windowTitle();
        seen.buttons = box->standardButtons();
        seen.defaultButton =
            box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        if (press != QMessageBox::NoButton)
            QTest::mouseClick(box->button(press), Qt::LeftButton);
        else
            QTest::keyClick(box, escape ? Qt::Key_Escape : Qt::Key_Return);
    });
    return show();
}
} // namespace

class TestQtMessageBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programTitleByDefault() {
        QtMessageBox boxes;
        Seen seen;
        const auto answer = ShowAndPress(
            [&] {
                return boxes.Show(QStringLiteral("请输入提醒文字！"), IMessageBox::Buttons::Ok,
                                  IMessageBox::Icon::None);
            },
            seen, QMessageBox::Ok);
        QCOMPARE(answer, IMessageBox::Answer::Ok);
        QCOMPARE(seen.title, QStringLiteral("Quillon"));
    }

    void riskyQuestionDefaultsToNo() {
        QtMessageBox boxes;
        Seen seen;
        const auto answer = ShowAndPress(
            [&] {
                return boxes.Show(QStringLiteral("您要这样设置吗？"), IMessageBox::Buttons::YesNoDefaultNo,
                                  IMessageBox::Icon::Question);
            },
            seen, QMessageBox::NoButton);
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(seen.defaultButton, QMessageBox::No);
        QCOMPARE(answer, IMessageBox::Answer::No);
    }

    // The default button is set for every kind, and Enter answers with it: the answer the fake records
    // as the default is the one the real box gives.
    void enterAnswersWithTheDefaultOfEveryKind_data() {
        QTest::addColumn<IMessageBox::Buttons>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<IMessageBox::Answer>("answer");
        using B = IMessageBox::Buttons;
        using A = IMessageBox::Answer;
        QTest::newRow("Ok") << B::Ok << int(QMessageBox::Ok) << A::Ok;
        QTest::newRow("OkCancel") << B::OkCancel << int(QMessageBox::Ok) << A::Ok;
        QTest::newRow("YesNo") << B::YesNo << int(QMessageBox::Yes) << A::Yes;
        QTest::newRow("YesNoDefaultNo") << B::YesNoDefaultNo << int(QMessageBox::No) << A::No;
        QTest::newRow("YesNoCancel") << B::YesNoCancel << int(QMessageBox::Yes) << A::Yes;
        QTest::newRow("YesNoCancelDefaultNo") << B::YesNoCancelDefaultNo << int(QMessageBox::No) << A::No;
    }
    void enterAnswersWithTheDefaultOfEveryKind() {
        QFETCH(IMessageBox::Buttons, buttons);
        QFETCH(int, defaultButton);
        QFETCH(IMessageBox::Answer, answer);
        QtMessageBox boxes;
        Seen seen;
        const auto got = ShowAndPress(
            [&] { return boxes.Show(QStringLiteral("要这样吗？"), buttons, IMessageBox::Icon::Question); },
            seen, QMessageBox::NoButton);
        QCOMPARE(int(seen.defaultButton), defaultButton);
        QCOMPARE(got, answer);
        QCOMPARE(IMessageBox::DefaultAnswer(buttons), answer);
    }

    void ownTitleWithThreeAnswers_data() {
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<IMessageBox::Answer>("answer");
        QTest::newRow("是") << int(QMessageBox::Yes) << false << IMessageBox::Answer::Yes;
        QTest::newRow("否") << int(QMessageBox::No) << false << IMessageBox::Answer::No;
        QTest::newRow("取消") << int(QMessageBox::Cancel) << false << IMessageBox::Answer::Cancel;
        QTest::newRow("Esc") << int(QMessageBox::NoButton) << true << IMessageBox::Answer::Cancel;
    }
    void ownTitleWithThreeAnswers() {
        QFETCH(int, press);
        QFETCH(bool, escape);
        QFETCH(IMessageBox::Answer, answer);
        QtMessageBox boxes;
        Seen seen;
        const auto got = ShowAndPress(
            [&] {
                return boxes.ShowTitled(QStringLiteral("提示"), QStringLiteral("这是一个周期性事务"),
                                        IMessageBox::Buttons::YesNoCancel, IMessageBox::Icon::Question);
            },
            seen, QMessageBox::StandardButton(press), escape);
        QCOMPARE(seen.title, QStringLiteral("提示"));
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(got, answer);
    }
};

QTEST_MAIN(TestQtMessageBox)
#include "test_qtmessagebox.moc"
