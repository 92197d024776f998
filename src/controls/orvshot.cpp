// Draws the three controls of OrvButton in their looks and saves the picture:  orvshot <file.png>
// Run it on a real display or under Xvfb (scripts/controls_picture.sh), so fonts look as on a desktop.

#include "xpcheckbox.h"
#include "xpcmdbutton.h"
#include "xpradiobutton.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTextStream>

namespace {
void Move(QWidget* target, Qt::MouseButtons buttons) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

void Press(QWidget* target) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

template <class T> T* Add(QGridLayout* grid, int row, int column, const QString& caption) {
    auto* control = new T;
    control->InitProperties();
    control->SetCaption(caption);
    grid->addWidget(control, row, column);
    return control;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: orvshot <file.png>" << Qt::endl;
        return 2;
    }
    // The pointer is far away, so only the controls this program moves over show their hover look.
    OrvPointer::SetSource([] { return QPoint(-10000, -10000); });

    QWidget window;
    window.setWindowTitle(QStringLiteral("OrvButton"));
    QPalette palette = window.palette();
    // Forms have the button-face colour, like the check boxes' and option buttons' own background.
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* grid = new QGridLayout(&window);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);

    grid->addWidget(new QLabel(QStringLiteral("xpcmdbutton")), 0, 0);
    auto* normal = Add<xpcmdbutton>(grid, 0, 1, QStringLiteral("确定"));
    auto* byDefault = Add<xpcmdbutton>(grid, 0, 2, QStringLiteral("默认值"));
    auto* hover = Add<xpcmdbutton>(grid, 0, 3, QStringLiteral("立即执行"));
    auto* pressed = Add<xpcmdbutton>(grid, 0, 4, QStringLiteral("取消"));
    auto* disabled = Add<xpcmdbutton>(grid, 0, 5, QStringLiteral("退出"));
    byDefault->SetState(xpcmdbutton::Default_);
    disabled->SetEnabled(false);
    for (xpcmdbutton* b : {normal, byDefault, hover, pressed, disabled})
        b->setFixedSize(86, 26);

    grid->addWidget(new QLabel(QStringLiteral("xpcheckbox")), 1, 0);
    Add<xpcheckbox>(grid, 1, 1, QStringLiteral("未选中"));
    Add<xpcheckbox>(grid, 1, 2, QStringLiteral("已选中"))->SetValue(xpcheckbox::Checked);
    Add<xpcheckbox>(grid, 1, 3, QStringLiteral("混合"))->SetValue(xpcheckbox::Mixed);
    auto* checkHover = Add<xpcheckbox>(grid, 1, 4, QStringLiteral("指向"));
    checkHover->SetValue(xpcheckbox::Checked);
    auto* checkOff = Add<xpcheckbox>(grid, 1, 5, QStringLiteral("不可用"));
    checkOff->SetValue(xpcheckbox::Checked);
    checkOff->SetEnabled(false);

    grid->addWidget(new QLabel(QStringLiteral("xpradiobutton")), 2, 0);
    Add<xpradiobutton>(grid, 2, 1, QStringLiteral("未选中"));
    Add<xpradiobutton>(grid, 2, 2, QStringLiteral("已选中"))->SetValue(true);
    auto* radioHover = Add<xpradiobutton>(grid, 2, 3, QStringLiteral("指向"));
    auto* radioPressed = Add<xpradiobutton>(grid, 2, 4, QStringLiteral("按下"));
    auto* radioOff = Add<xpradiobutton>(grid, 2, 5, QStringLiteral("不可用"));
    radioOff->SetValue(true);
    radioOff->SetEnabled(false);

    window.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(); // let every pointer watch see the pointer away and stop

    // Looks that need the pointer: sent now and grabbed before any pointer watch runs again.
    Move(hover, Qt::NoButton);
    Move(pressed, Qt::NoButton);
    Press(pressed);
    Move(checkHover->PictureArea(), Qt::NoButton);
    Move(radioHover->PictureArea(), Qt::NoButton);
    Move(radioPressed->PictureArea(), Qt::LeftButton);

    const QImage picture = window.grab().toImage();
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        QTextStream(stderr) << "orvshot: cannot write " << argv[1] << Qt::endl;
        return 1;
    }
    return 0;
}
