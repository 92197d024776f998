/*
 * Lets the user create or change one reminder in a dialog with two tabs. The constructor builds
 * the controls once; each way of opening the dialog then sets the mode and the ids, calls Prepare
 * for the starting values, fills in what it was given and runs the dialog modally. While it is
 * open, change signals keep the recurrence line and the hint in step with the kind, day, time and
 * count. OK records the category, checks the input, saves and reloads today's list, and a failed
 * check or save leaves the dialog open.
 */
#include "reminders/frmAdd.h"

#include "app/Scheduler.h"
#include "reminders/RemindCodes.h"
#include "reminders/RemindPopups.h"
#include "reminders/SeriesDays.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "services/Clock.h"
#include "services/FileDialog.h"
#include "services/MessageBox.h"
#include "services/ProgramFolder.h"
#include "store/AutoRecord.h"
#include "store/OfficialDays.h"
#include "store/Setup.h"
#include "store/StoredText.h"
#include "store/frmTypeEdit.h"
#include "widgets/BuddyLabel.h"
#include "widgets/DesktopIcon.h"
#include "widgets/StyledButton.h"
#include "widgets/WindowHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kMaxTextLength = 100; // characters, as the pop-ups are laid out for
// Upper limit of the count box. FillFromRecord also cuts a stored count down to it, so a larger
// one would be saved back as 500.
constexpr int kMaxCount = 500;

// The position here is the index in cmbRemindType: BuildGeneralPage fills the box in this order,
// and ChosenKind and FillFromRecord translate between the two. Once has to stay first, because
// Prepare selects index 0 and a kind that is not in the list falls back to it.
const QList<QChar> kKinds = {QChar(RemindKind::Once),   QChar(RemindKind::Daily),
                             QChar(RemindKind::Weekly), QChar(RemindKind::Monthly),
                             QChar(RemindKind::Yearly), QChar(RemindKind::AtStartup),
                             QChar(RemindKind::Workday)};

const QString kDayFormat = QStringLiteral("yyyy年MM月dd日");

// The values index both kTargetPrefixes and the optFile buttons, so the enum, the prefixes and the
// captions in BuildRemindPage have to keep the same order.
enum TargetKind { TargetFile = 0, TargetHttp = 1, TargetMail = 2 };
const QStringList kTargetPrefixes = {kWorkPrefixFile, kWorkPrefixHttp, kWorkPrefixMail};

const QString kSampleMail = QStringLiteral("name@example.com");
const QString kAllFilesFilter = QStringLiteral("所有文件 (*)");
const QString kSoundFilter = QStringLiteral("声音文件 (*.wav *.ogg *.oga *.flac);;(*.wav)");

// A picture of our own for when the desktop's icon theme lacks one: a coloured disc with one character.
QIcon DrawnIcon(const QString& glyph, const QColor& colour) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The half-pixel inset keeps the smoothed edge of the disc inside the pixmap instead of
        // cutting it off at the border.
        painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
        QFont font = painter.font();
        // Five eighths of the disc leaves a rim around the character: 10 pixels of 16, 15 of 24,
        // 20 of 32 and 30 of 48.
        font.setPixelSize(size * 5 / 8);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
        // Painting is finished before the pixmap is handed to the icon, so the icon receives the
        // complete picture.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon ThemeIcon(const QString& name, const QString& glyph, const QColor& colour) {
    // The fallback is an argument, so it is drawn on every call, even when the theme has the icon.
    return DesktopIcon(name, DrawnIcon(glyph, colour));
}

// The actions' pictures by key: a freedesktop icon where the theme has it.
QIcon WorkTypeIcon(const QString& key) {
    if (key == QLatin1String("ScreenCare"))
        return ThemeIcon(QStringLiteral("preferences-desktop-screensaver"), QStringLiteral("屏"),
                         QColor(0x3a, 0x7b, 0xd5));
    if (key == QLatin1String("File"))
        return ThemeIcon(QStringLiteral("document-open"), QStringLiteral("文"), QColor(0xd5, 0x8a, 0x1e));
    if (key == QLatin1String("Closeme"))
        return ThemeIcon(QStringLiteral("application-exit"), QStringLiteral("关"), QColor(0x8e, 0x44, 0xad));
    if (key == QLatin1String("Reset"))
        return ThemeIcon(QStringLiteral("system-reboot"), QStringLiteral("重"), QColor(0x27, 0xae, 0x60));
    if (key == QLatin1String("Close"))
        return ThemeIcon(QStringLiteral("system-shutdown"), QStringLiteral("机"), QColor(0xc0, 0x39, 0x2b));
    // A key with no branch above gets this picture too, so a new action still shows an icon before
    // it is given its own.
    return ThemeIcon(QStringLiteral("media-playback-stop"), QStringLiteral("无"), QColor(0x7f, 0x8c, 0x8d));
}

// Small views of the three pop-up styles, made from the pop-ups' own pictures.
QIcon StyleIcon(int style) {
    // The same size as the icon size of tbrFormType, so the toolbar shows these views unscaled.
    const QSize size(40, 32);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (style == 2) {
        painter.drawImage(QRect(QPoint(0, 0), size), PopupBackgroundPicture());
        painter.fillRect(QRect(8, 10, 24, 12), QColor(0xff, 0xff, 0xe1));
    } else if (style == 3) {
        // Two forms of the picture are needed: the ARGB one can hold see-through pixels, while the
        // indexed one tells which pixels lie outside. The test goes by index and not by colour,
        // because a colour inside the outline may equal the one outside it.
        QImage drawn = PopupDrawnPicture().convertToFormat(QImage::Format_ARGB32);
        const QImage indexed = PopupDrawnPicture();
        // Outside the outline (index 0) the drawn pop-up is see-through; so is its picture here.
        if (indexed.format() == QImage::Format_Indexed8) {
            for (int y = 0; y < indexed.height(); ++y) {
                for (int x = 0; x < indexed.width(); ++x) {
                    if (indexed.pixelIndex(x, y) == 0)
                        drawn.setPixel(x, y, qRgba(0, 0, 0, 0));
                }
            }
        }
        // Keeps the proportions and centres the result. A picture of 200 by 100 becomes 40 by 20
        // and is drawn 6 pixels from the top, (32 - 20) / 2.
        const QImage small = drawn.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((size.width() - small.width()) / 2, (size.height() - small.height()) / 2, small);
    } else {
        painter.fillRect(QRect(0, 0, size.width(), size.height()), Qt::white);
        painter.fillRect(QRect(0, 0, size.width(), 6), QColor(0x3a, 0x6e, 0xa5));
        painter.fillRect(QRect(5, 10, 30, 14), QColor(0xff, 0xff, 0xe1));
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    }
    painter.end();
    return QIcon(pixmap);
}

// The number of characters as a reader counts them: a character outside the basic plane counts once.
qsizetype CharacterCount(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A pair is counted at its high half and skipped at its low half. A letter, an emoji
        // outside the basic plane and another letter are 4 units but count as 3.
        if (!text.at(i).isLowSurrogate())
            ++count;
    }
    return count;
}

// The text cut after `limit` characters, never inside a surrogate pair.
QString CutToCharacters(const QString& text, int limit) {
    qsizetype units = 0;
    // Each step takes one character, two units for a pair. With the letter, emoji, letter example
    // and a limit of 2, units goes 0, 1, 3, so the emoji stays whole. The size test keeps a high
    // half at the very end of the text from stepping past it.
    for (int counted = 0; counted < limit && units < text.size(); ++counted)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}
} // namespace

frmAdd::frmAdd(QWidget* parent) : EditorDialog(parent, QStringLiteral("frmAdd"), QStringLiteral("任务安排")) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabThis"));
    auto* general = new QWidget(tabs_);
    general->setObjectName(QStringLiteral("pageGeneral"));
    auto* remind = new QWidget(tabs_);
    remind->setObjectName(QStringLiteral("pageRemind"));
    // Both pages have to be built before the setTabOrder calls below, which take the controls
    // created there.
    BuildGeneralPage(general);
    BuildRemindPage(remind);
    tabs_->addTab(general, QStringLiteral("常规"));
    tabs_->addTab(remind, QStringLiteral("提醒"));

    MakeOkCancel([this] { cmdOK_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    // The dialog keeps to its size hint: the user cannot resize it, and it adapts by itself when a
    // hidden part such as the target box is shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each call puts the second control right after the first, so the chain has to run from front
    // to back. A new control goes in by linking it to both of its neighbours.
    setTabOrder(tabs_, cmbRemindType);
    setTabOrder(cmbRemindType, udUnit);
    setTabOrder(udUnit, chkSkipHolidays);
    setTabOrder(chkSkipHolidays, dtpDate);
    setTabOrder(dtpDate, dtpTime);
    setTabOrder(dtpTime, cboAfterTime);
    setTabOrder(cboAfterTime, cmbType);
    setTabOrder(cmbType, cmdSetupType);
    setTabOrder(cmdSetupType, txtText);
    setTabOrder(txtText, chkIsShowForm);
    setTabOrder(chkIsShowForm, tbrFormType);
    setTabOrder(tbrFormType, chkBeep);
    setTabOrder(chkBeep, cmdBeepTest);
    setTabOrder(cmdBeepTest, chkMusic);
    setTabOrder(chkMusic, txtSoundFile);
    setTabOrder(txtSoundFile, cmdOpenSoundFile);
    setTabOrder(cmdOpenSoundFile, imgcboWorkType);
    setTabOrder(imgcboWorkType, optFile[0]);
    setTabOrder(optFile[0], optFile[1]);
    setTabOrder(optFile[1], optFile[2]);
    setTabOrder(optFile[2], txtFile);
    setTabOrder(txtFile, cmdOpen);
    setTabOrder(cmdOpen, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

void frmAdd::BuildGeneralPage(QWidget* page) {
    // The recurrence, on its light grey ground.
    auto* recurrence = new QFrame(page);
    recurrence->setObjectName(QStringLiteral("fraRecurrence"));
    recurrence->setFrameShape(QFrame::StyledPanel);
    // Without this the frame would not paint its own background and the grey set below would not
    // show.
    recurrence->setAutoFillBackground(true);
    QPalette grey = recurrence->palette();
    grey.setColor(QPalette::Window, QColor(0xee, 0xee, 0xee));
    recurrence->setPalette(grey);

    cmbRemindType = new QComboBox(recurrence);
    cmbRemindType->setObjectName(QStringLiteral("cmbRemindType"));
    for (QChar kind : kKinds)
        cmbRemindType->addItem(RemindKindCaption(kind));
    lblSetDay = new QLabel(recurrence);
    lblSetDay->setObjectName(QStringLiteral("lblSetDay"));
    lblSetDay->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblSetDay->setAlignment(Qt::AlignCenter);
    lblSetDay->setMinimumWidth(220);
    udUnit = new QSpinBox(recurrence);
    udUnit->setObjectName(QStringLiteral("udUnit"));
    udUnit->setRange(0, kMaxCount);
    udUnit->setSingleStep(1);
    udUnit->setValue(10);
    // This is the spin box's own editor, not a separate control. CheckInput and Save read the
    // count from its text, while SeriesGoesOn reads the box's value.
    txtUnit = udUnit->findChild<QLineEdit*>();
    txtUnit->setObjectName(QStringLiteral("txtUnit"));
    lblUnit = new QLabel(QStringLiteral("天"), recurrence);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    chkSkipHolidays = new QCheckBox(QStringLiteral("跳过法定节假日"), recurrence);
    chkSkipHolidays->setObjectName(QStringLiteral("chkSkipHolidays"));
    chkSkipHolidays->setVisible(false);
    txtHelp = new QLineEdit(recurrence);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setReadOnly(true);
    QPalette helpPalette = txtHelp->palette();
    helpPalette.setColor(QPalette::Base, QColor(0xe4, 0xe4, 0xe4));
    txtHelp->setPalette(helpPalette);
    txtHelp->setMinimumWidth(txtHelp->fontMetrics().horizontalAdvance(
                                 QStringLiteral("养成一个良好的习惯至少要21天，我们建议您设置为30天。")) +
                             16);

    auto* upper = new QGridLayout(recurrence);
    upper->addWidget(BuddyLabel(QStringLiteral("周期设置"), cmbRemindType, recurrence), 0, 0);
    upper->addWidget(cmbRemindType, 0, 1);
    upper->addWidget(lblSetDay, 0, 2, 1, 3);
    upper->addWidget(BuddyLabel(QStringLiteral("执行"), udUnit, recurrence), 1, 0);
    upper->addWidget(udUnit, 1, 1);
    upper->addWidget(lblUnit, 1, 2);
    upper->addWidget(chkSkipHolidays, 1, 3);
    upper->addWidget(BuddyLabel(QStringLiteral("提示"), txtHelp, recurrence), 2, 0);
    upper->addWidget(txtHelp, 2, 1, 1, 4);
    upper->setColumnStretch(4, 1);

    // The reminder itself.
    dtpDate = new QDateEdit(page);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(kDayFormat);
    dtpDate->setCalendarPopup(true);
    dtpTime = new QTimeEdit(page);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm"));
    dtpTime->setAccessibleName(QStringLiteral("时间"));
    cboAfterTime = new QComboBox(page);
    cboAfterTime->setObjectName(QStringLiteral("cboAfterTime"));
    cboAfterTime->setAccessibleName(QStringLiteral("快速设置时间"));
    cboAfterTime->addItems({QStringLiteral("现在时间"), QStringLiteral("5分钟后"), QStringLiteral("10分钟后"),
                            QStringLiteral("20分钟后"), QStringLiteral("30分钟后"), QStringLiteral("5分钟前"),
                            QStringLiteral("10分钟前"), QStringLiteral("20分钟前"),
                            QStringLiteral("30分钟前")});

    cmbType = new QComboBox(page);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    cmbType->setEditable(true);
    // Typing a category and pressing Enter does not add it to the drop-down list. New names get
    // there through cmdOK_Click, which records them, and Prepare, which loads the recorded ones.
    cmbType->setInsertPolicy(QComboBox::NoInsert);
    cmdSetupType = new QToolButton(page);
    cmdSetupType->setObjectName(QStringLiteral("cmdSetupType"));
    cmdSetupType->setIcon(
        ThemeIcon(QStringLiteral("document-properties"), QStringLiteral("…"), QColor(0x55, 0x55, 0x55)));
    cmdSetupType->setToolTip(QStringLiteral("编辑分类信息"));
    cmdSetupType->setAccessibleName(QStringLiteral("编辑分类信息"));

    txtText = new QPlainTextEdit(page);
    txtText->setObjectName(QStringLiteral("txtText"));
    QFont song(QStringLiteral("宋体"));
    song.setPointSize(12);
    txtText->setFont(song);
    // Tab moves on to the next control, as the tab order expects, instead of putting a tab
    // character into the reminder's text.
    txtText->setTabChangesFocus(true);
    txtText->setFixedHeight(txtText->fontMetrics().lineSpacing() * 4 + 12);

    chkIsShowForm = new QCheckBox(QStringLiteral("显示提醒"), page);
    chkIsShowForm->setObjectName(QStringLiteral("chkIsShowForm"));
    chkIsShowForm->setChecked(true);
    tbrFormType = new QToolBar(page);
    tbrFormType->setObjectName(QStringLiteral("tbrFormType"));
    tbrFormType->setToolTip(QStringLiteral("窗口样式"));
    tbrFormType->setAccessibleName(QStringLiteral("窗口样式"));
    tbrFormType->setIconSize(QSize(40, 32));
    tbrFormType->setFocusPolicy(Qt::TabFocus);
    formTypes_ = new QActionGroup(tbrFormType);
    formTypes_->setExclusive(true);
    for (int style = 1; style <= 3; ++style) {
        QAction* action = tbrFormType->addAction(QString());
        action->setObjectName(QStringLiteral("FormType%1").arg(style));
        action->setCheckable(true);
        action->setToolTip(QStringLiteral("窗口样式"));
        // The style number, 1 to 3, is what Save stores as the form type. The button's position is
        // one less, which is why Prepare and FillFromRecord convert between the two.
        action->setData(style);
        formTypes_->addAction(action);
    }
    // The buttons show pictures only: a screen reader says which pop-up each one chooses.
    const QStringList styleNames = {QStringLiteral("普通窗口"), QStringLiteral("图片窗口"),
                                    QStringLiteral("异形窗口")};
    // Pairs names and buttons by position, so styleNames has to follow the order in which the
    // actions were added above.
    for (qsizetype i = 0; i < styleNames.size(); ++i)
        tbrFormType->widgetForAction(formTypes_->actions().at(i))->setAccessibleName(styleNames.at(i));

    auto* lowerFrame = new QWidget(page);
    auto* lower = new QGridLayout(lowerFrame);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addWidget(BuddyLabel(QStringLiteral("开始日期"), dtpDate, lowerFrame), 0, 0);
    auto* when = new QHBoxLayout;
    when->addWidget(dtpDate);
    when->addWidget(dtpTime);
    when->addWidget(cboAfterTime);
    when->addStretch(1);
    lower->addLayout(when, 0, 1);
    lower->addWidget(BuddyLabel(QStringLiteral("分类"), cmbType, lowerFrame), 1, 0);
    auto* category = new QHBoxLayout;
    category->addWidget(cmbType, 1);
    category->addWidget(cmdSetupType);
    lower->addLayout(category, 1, 1);
    auto* textLabel = BuddyLabel(QStringLiteral("任务内容"), txtText, lowerFrame);
    lower->addWidget(textLabel, 2, 0, Qt::AlignTop);
    lower->addWidget(txtText, 2, 1);
    // The heading of the row, not the check box's name: the box is read by its own caption.
    lower->addWidget(new QLabel(QStringLiteral("提醒设置"), lowerFrame), 3, 0);
    auto* showForm = new QHBoxLayout;
    showForm->addWidget(chkIsShowForm);
    showForm->addWidget(tbrFormType);
    showForm->addStretch(1);
    lower->addLayout(showForm, 3, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(recurrence);
    layout->addWidget(lowerFrame);
    layout->addStretch(1);

    // Connected after all controls of the page exist, because the handlers read and set several of
    // them. ShowRecurrence may change udUnit, which then runs ShowHint through its own signal.
    connect(cmbRemindType, &QComboBox::currentIndexChanged, this, [this] { ShowRecurrence(); });
    connect(dtpDate, &QDateEdit::dateChanged, this, [this] { ShowRecurrence(); });
    connect(dtpTime, &QTimeEdit::timeChanged, this, [this] { ShowHint(); });
    connect(udUnit, &QSpinBox::valueChanged, this, [this] { ShowHint(); });
    // Listens for a choice by the user, not for a change of index, so picking the same entry again
    // applies again: "5分钟后" chosen twice moves the time by 10 minutes.
    connect(cboAfterTime, &QComboBox::activated, this, [this](int index) { ApplyQuickTime(index); });
    connect(cmdSetupType, &QToolButton::clicked, this, [this] { EditCategories(); });
    // Runs for text set by the program as well, so what ShowWithText and FillFromRecord put in is
    // held to the same limit. Exactly 100 characters pass; with 101 the last one goes.
    connect(txtText, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtText->toPlainText();
        if (CharacterCount(text) <= kMaxTextLength)
            return;
        // Cut where the box ends, in sight of the user, so nothing beyond it is lost unseen at saving.
        const QSignalBlocker block(txtText);
        // Setting the text would send textChanged again, which the blocker holds back. It also
        // puts the cursor at the start, so the cursor is moved to the end for the user to go on
        // typing.
        txtText->setPlainText(CutToCharacters(text, kMaxTextLength));
        txtText->moveCursor(QTextCursor::End);
    });
}

void frmAdd::BuildRemindPage(QWidget* page) {
    auto* sound = new QFrame(page);
    sound->setObjectName(QStringLiteral("fraSound"));
    sound->setFrameShape(QFrame::StyledPanel);
    chkBeep = new QCheckBox(QStringLiteral("电脑喇叭"), sound);
    chkBeep->setObjectName(QStringLiteral("chkSound0"));
    cmbBeepType = new QComboBox(sound);
    cmbBeepType->setObjectName(QStringLiteral("cmbBeepType"));
    cmbBeepType->setAccessibleName(QStringLiteral("铃声"));
    cmbBeepType->addItem(QStringLiteral("默认铃声"));
    cmbBeepType->setEnabled(false);
    cmdBeepTest = new QPushButton(QStringLiteral("播放"), sound);
    cmdBeepTest->setObjectName(QStringLiteral("cmdBeepTest"));
    // Push buttons in a dialog are auto-default, so without this one of them could become the
    // default button and be pressed by Enter in another field.
    cmdBeepTest->setAutoDefault(false);
    chkMusic = new QCheckBox(QStringLiteral("播放音乐"), sound);
    chkMusic->setObjectName(QStringLiteral("chkSound1"));
    txtSoundFile = new QLineEdit(sound);
    txtSoundFile->setObjectName(QStringLiteral("txtSoundFile"));
    // A path gets in here through OpenSoundFile or from a stored reminder, not by typing.
    txtSoundFile->setReadOnly(true);
    txtSoundFile->setAccessibleName(QStringLiteral("声音文件"));
    txtSoundFile->setMinimumWidth(220);
    cmdOpenSoundFile = new QPushButton(QStringLiteral("打开"), sound);
    cmdOpenSoundFile->setObjectName(QStringLiteral("cmdOpenSoundFile"));
    cmdOpenSoundFile->setAutoDefault(false);
    auto* soundGrid = new QGridLayout(sound);
    soundGrid->addWidget(chkBeep, 0, 0);
    soundGrid->addWidget(cmbBeepType, 0, 1);
    soundGrid->addWidget(cmdBeepTest, 0, 2);
    soundGrid->addWidget(chkMusic, 1, 0);
    soundGrid->addWidget(txtSoundFile, 1, 1);
    soundGrid->addWidget(cmdOpenSoundFile, 1, 2);
    soundGrid->setColumnStretch(1, 1);

    auto* action = new QFrame(page);
    action->setObjectName(QStringLiteral("fraAction"));
    action->setFrameShape(QFrame::StyledPanel);
    imgcboWorkType = new QComboBox(action);
    imgcboWorkType->setObjectName(QStringLiteral("imgcboWorkType"));
    imgcboWorkType->setIconSize(QSize(16, 16));
    fraWorkFile = new QGroupBox(action);
    fraWorkFile->setObjectName(QStringLiteral("fraWorkFile"));
    fraWorkFile->setAccessibleName(QStringLiteral("执行目标"));
    const QStringList targetCaptions = {QStringLiteral("文件"), QStringLiteral("网页"),
                                        QStringLiteral("邮箱")};
    auto* kinds = new QHBoxLayout;
    for (int kind = 0; kind < targetCaptions.size(); ++kind) {
        auto* option = new QRadioButton(targetCaptions.at(kind), fraWorkFile);
        option->setObjectName(QStringLiteral("optFile%1").arg(kind));
        // Reacts to clicks by the user and not to setChecked, so checking a button from code
        // leaves txtFile alone and FillFromRecord has to call ChooseTargetKind itself. The kind is
        // captured by value, since the loop variable is gone by the time of the click.
        connect(option, &QRadioButton::clicked, this, [this, kind] { ChooseTargetKind(kind); });
        optFile.append(option);
        kinds->addWidget(option);
    }
    kinds->addStretch(1);
    optFile[TargetFile]->setChecked(true);
    txtFile = new QLineEdit(fraWorkFile);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setAccessibleName(QStringLiteral("执行目标"));
    cmdOpen = new QToolButton(fraWorkFile);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOpen->setIcon(
        ThemeIcon(QStringLiteral("document-open"), QStringLiteral("开"), QColor(0xd5, 0x8a, 0x1e)));
    cmdOpen->setToolTip(QStringLiteral("打开"));
    cmdOpen->setAccessibleName(QStringLiteral("打开"));
    auto* target = new QHBoxLayout;
    target->addWidget(txtFile, 1);
    target->addWidget(cmdOpen);
    auto* workFile = new QVBoxLayout(fraWorkFile);
    workFile->addLayout(kinds);
    workFile->addLayout(target);
    // Shown by OnWorkTypeChanged when the chosen action opens a file.
    fraWorkFile->setVisible(false);

    auto* actionGrid = new QGridLayout(action);
    actionGrid->addWidget(BuddyLabel(QStringLiteral("执行动作"), imgcboWorkType, action), 0, 0);
    actionGrid->addWidget(imgcboWorkType, 0, 1);
    actionGrid->setColumnStretch(2, 1);
    actionGrid->addWidget(fraWorkFile, 1, 0, 1, 3);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(sound);
    layout->addWidget(action);
    layout->addStretch(1);

    connect(cmdBeepTest, &QPushButton::clicked, this, [] { BeepAlarm(); });
    connect(cmdOpenSoundFile, &QPushButton::clicked, this, [this] { OpenSoundFile(); });
    connect(cmdOpen, &QToolButton::clicked, this, [this] { OpenTargetFile(); });
    // Connected before Prepare fills the box, so clearing and refilling it there already runs the
    // handler. The handler therefore has to cope with a box that has no current entry.
    connect(imgcboWorkType, &QComboBox::currentIndexChanged, this, [this] { OnWorkTypeChanged(); });
}

// Gives the controls their starting values for every way of opening the dialog, and has to run
// before a record or a text is filled in. An invalid moment means the current time.
void frmAdd::Prepare(const QDateTime& moment) {
    // 1. The remembered categories; the text stays empty.
    cmbType->clear();
    cmbType->addItems(cAutoRecord().GetRecordValues(kRemindAssortList));
    // Adding items to an empty box selects the first one and shows it in the editor, so the text
    // is cleared afterwards; otherwise a new reminder would start with a category nobody chose.
    cmbType->setEditText(QString());
    // 2. Once.
    cmbRemindType->setCurrentIndex(0);
    // 3. The actions with their pictures, "无操作" chosen.
    imgcboWorkType->clear();
    // The position in this list is what Save stores as the work type and what FillFromRecord
    // selects by. Reordering the entries would change the action of reminders already stored; the
    // key is kept as item data for the tests on "File".
    for (const WorkTypeEntry& entry : WorkTypeEntries())
        imgcboWorkType->addItem(WorkTypeIcon(entry.key), entry.caption, entry.key);
    imgcboWorkType->setCurrentIndex(0);
    // 4. The style pictures, the first style down.
    const QList<QAction*> styles = formTypes_->actions();
    for (int i = 0; i < styles.size(); ++i)
        styles.at(i)->setIcon(StyleIcon(i + 1));
    styles.first()->setChecked(true);
    // 5. The start.
    const QDateTime start = moment.isValid() ? moment : Now();
    // Seconds are dropped, because the editor works in whole minutes and StartIsPast compares them
    // that way.
    dtpTime->setTime(QTime(start.time().hour(), start.time().minute()));
    {
        // The recurrence is shown once below, from the final day.
        const QSignalBlocker block(dtpDate);
        dtpDate->setDate(start.date());
    }
    // 6. The one tone there is.
    cmbBeepType->setCurrentIndex(0);
    // 7.
    ShowRecurrence();
    // Called directly, so the target box fits the chosen action whether or not setting the index
    // sent a signal.
    OnWorkTypeChanged();
    // Puts the middle of the dialog on the middle of the usable screen area. With 1920 by 1040 at
    // the origin and a size hint of 400 by 300, the centres are (959, 519) and (199, 149), so it
    // moves to (760, 370). With no screen it stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QRect(QPoint(), sizeHint()).center());
}

// Opens for a new reminder and returns when the dialog closes. The kind passed in is not the
// recurrence: it is held in addKind_ and handed to clsRemind::Add at saving. The ids are cleared
// so that none from an earlier edit remain.
void frmAdd::ShowMe(const QDateTime& moment, qint16 kind) {
    mode_ = Mode::New;
    addMoment_ = moment;
    addKind_ = kind;
    remindID_.clear();
    groupID_.clear();
    Prepare(moment);
    tabs_->setCurrentIndex(0);
    txtText->setFocus();
    exec();
}

// As ShowMe, but with the text filled in and the start at the current time. The result tells the
// caller whether the user finished with OK; closing the dialog any other way gives false.
bool frmAdd::ShowWithText(const QString& text) {
    mode_ = Mode::New;
    addMoment_ = QDateTime();
    addKind_ = 0;
    remindID_.clear();
    groupID_.clear();
    Prepare(QDateTime());
    txtText->setPlainText(text);
    tabs_->setCurrentIndex(0);
    txtText->setFocus();
    txtText->moveCursor(QTextCursor::End);
    return exec() == QDialog::Accepted;
}

// Takes over the two ids that Save needs to find the row and its series. Prepare goes first,
// because FillFromRecord skips values it cannot show and relies on the prepared ones being there.
void frmAdd::ShowEdit(const cRemind& remind) {
    mode_ = Mode::Edit;
    addMoment_ = QDateTime();
    addKind_ = 0;
    remindID_ = remind.RemindID;
    groupID_ = remind.GroupID;
    Prepare(QDateTime());
    FillFromRecord(remind);
    tabs_->setCurrentIndex(0);
    txtText->setFocus();
    exec();
}

void frmAdd::FillFromRecord(const cRemind& remind) {
    // Field by field: a value that cannot be shown leaves that field as prepared.
    if (remind.RemindDate.HasDay())
        dtpDate->setDate(remind.RemindDate.Date());
    if (remind.RemindTime.HasTime())
        dtpTime->setTime(remind.RemindTime.Time());
    txtText->setPlainText(remind.RemindText);
    cmbType->setEditText(remind.RemindAssort.trimmed().isEmpty() ? QString() : remind.RemindAssort);
    chkIsShowForm->setChecked(remind.IsShowForm != 0);

    // A kind that is not in kKinds gives -1, which the next line turns into 0, that is Once.
    const int kind = kKinds.indexOf(RemindKindOf(remind.RemindType));
    cmbRemindType->setCurrentIndex(qMax(kind, 0));
    // Called here even though the two changes above may already have run it: setting an index or a
    // day that is already current sends no signal.
    ShowRecurrence();
    // The count and the skip box come after ShowRecurrence, which puts in the kind's default count
    // for all but Once and clears the box for kinds that cannot skip. Set any earlier, the stored
    // values would be overwritten.
    udUnit->setValue(qBound(0, RemindCountOf(remind.RemindType), kMaxCount));
    chkSkipHolidays->setChecked(SkipsHolidays(remind.RemindType));

    chkBeep->setChecked(remind.pcSound != 0);
    // There is no stored flag for the music box: it follows from a sound file that is not blank.
    // Save does the reverse and writes an empty file name when the box is clear.
    const bool hasSound = !remind.SoundFile.trimmed().isEmpty();
    chkMusic->setChecked(hasSound);
    txtSoundFile->setText(hasSound ? remind.SoundFile : QString());
    if (remind.WorkType >= 0 && remind.WorkType < imgcboWorkType->count())
        imgcboWorkType->setCurrentIndex(remind.WorkType);

    // The style and the target, so that saving an unchanged reminder writes the row it read.
    const QList<QAction*> styles = formTypes_->actions();
    if (remind.FormType >= 1 && remind.FormType <= styles.size())
        styles.at(remind.FormType - 1)->setChecked(true);
    // The stored target starts with a prefix of fixed length that tells its kind. One that matches
    // no entry gives -1 and is treated as a file.
    const int target = qMax(kTargetPrefixes.indexOf(remind.WorkText.left(kWorkTextPrefixLength)), 0);
    optFile[target]->setChecked(true);
    // Has to come before the text is set, because for a web or mail target it writes its own
    // sample into txtFile.
    ChooseTargetKind(target);
    txtFile->setText(remind.WorkText.mid(kWorkTextPrefixLength));
}

void frmAdd::CloseMe() {
    reject();
}

// Brings the day line, the unit, the count and the skip box in line with the chosen kind and start
// day. Runs when either of them changes, and from Prepare and FillFromRecord once their values are
// in place.
void frmAdd::ShowRecurrence() {
    const QDate day = dtpDate->date();
    const QChar kind = ChosenKind();
    const int count = RemindKindDefaultCount(kind);
    udUnit->setEnabled(kind != QChar(RemindKind::Once));
    const bool skippable = kind == QChar(RemindKind::Daily) || kind == QChar(RemindKind::Weekly);
    chkSkipHolidays->setVisible(skippable);
    // Save reads the box whether or not it is visible, so a tick left from a daily or weekly
    // choice would otherwise be stored with a kind that does not offer it.
    if (!skippable)
        chkSkipHolidays->setChecked(false);
    switch (kind.unicode()) {
    case RemindKind::Once:
        lblSetDay->setText(day.toString(kDayFormat));
        lblUnit->setText(QStringLiteral("次"));
        // Once returns here, so the number in the disabled count box stays as it was.
        ShowHint();
        return;
    case RemindKind::Daily:
        lblSetDay->setText(QStringLiteral("自") + day.toString(kDayFormat) + QStringLiteral("每天执行"));
        lblUnit->setText(QStringLiteral("天"));
        break;
    case RemindKind::Weekly:
        // The name of the weekday comes in the language of the system's locale, while the words
        // around it are fixed.
        lblSetDay->setText(QStringLiteral("每周") + QLocale::system().dayName(day.dayOfWeek()));
        lblUnit->setText(QStringLiteral("周"));
        break;
    case RemindKind::Workday:
        lblSetDay->setText(QStringLiteral("自") + day.toString(kDayFormat) +
                           QStringLiteral("每个工作日执行"));
        lblUnit->setText(QStringLiteral("个工作日"));
        break;
    case RemindKind::Monthly:
        lblSetDay->setText(QStringLiteral("每月%1日").arg(day.day()));
        lblUnit->setText(QStringLiteral("月"));
        break;
    case RemindKind::Yearly:
        lblSetDay->setText(QStringLiteral("每年") + day.toString(QStringLiteral("MM月dd日")));
        lblUnit->setText(QStringLiteral("年"));
        break;
    default: // at start-up: the unit stays what it was
        lblSetDay->setText(QStringLiteral("本系统启动时，将出现此提醒！"));
        break;
    }
    // Every call that gets this far replaces the count with the kind's default, so code that wants
    // another number has to set it afterwards.
    udUnit->setValue(count);
    // Called directly, because setting a count equal to the present one sends no signal and the
    // hint would keep the text of the previous kind.
    ShowHint();
}

// Compares whole minutes on both sides, so a start in the current minute is not past: at 10:30:45
// a start of 10:30 still counts as ahead and 10:29 does not.
bool frmAdd::StartIsPast() const {
    const QDateTime now = Now();
    const QTime time = dtpTime->time();
    return QDateTime(dtpDate->date(), QTime(time.hour(), time.minute())) <
           QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
}

// Tells whether a repeating reminder still has its last occurrence ahead of it. Once, start-up and
// counts below 2 have no later occurrence to look at, so they give false at once.
bool frmAdd::SeriesGoesOn() const {
    const QChar kind = ChosenKind();
    const int count = udUnit->value();
    if (kind == QChar(RemindKind::Once) || kind == QChar(RemindKind::AtStartup) || count < 2)
        return false;
    const QDateTime now = Now();
    const QTime time = dtpTime->time();
    // A workday series ends where the arrangements put its last workday.
    const QList<QDate> workdays =
        kind == QChar(RemindKind::Workday) ? WorkdaysFrom(dtpDate->date(), count) : QList<QDate>();
    // The start day is number 0, so a series of 5 asks for day 4. The workday list is empty for
    // the other kinds, and for a workday series that yields no days, which then also goes by
    // SeriesDay.
    const QDate last =
        workdays.isEmpty() ? SeriesDay(kind, dtpDate->date(), count - 1) : workdays.constLast();
    // The same whole minutes as in StartIsPast, with the current minute counted as still ahead.
    return QDateTime(last, QTime(time.hour(), time.minute())) >=
           QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
}

// One line for several hints, the most pressing first: a series already begun, then what a workday
// is, then the advice for daily ones. A start that is past with nothing left to come gets no hint
// of its own; CheckInput asks about it at OK.
void frmAdd::ShowHint() {
    if (StartIsPast() && SeriesGoesOn()) {
        txtHelp->setText(QStringLiteral("开始时间已过：已过去的几次不再提醒，以后的照常提醒。"));
        return;
    }
    if (ChosenKind() == QChar(RemindKind::Workday)) {
        txtHelp->setText(QStringLiteral("工作日：周一至周五，除去法定节假日，加上调休上班的日子。"));
        return;
    }
    txtHelp->setText(ChosenKind() == QChar(RemindKind::Daily)
                         ? QStringLiteral("养成一个良好的习惯至少要21天，我们建议您设置为30天。")
                         : QString());
}

void frmAdd::ApplyQuickTime(int index) {
    // The first entry sets the time from the clock. The others shift the time already shown in
    // dtpTime, so they add up when chosen one after another.
    if (index == 0) {
        const QTime now = Now().time();
        dtpTime->setTime(QTime(now.hour(), now.minute()));
        return;
    }
    const QString entry = cboAfterTime->itemText(index);
    // The number and the direction are read from the entry's own caption, so the captions have to
    // keep the number and, for earlier times, the character 前. "10分钟前" turns 08:05 into 07:55.
    const int minutes = LenientInt16(entry);
    const int sign = entry.contains(QStringLiteral("前")) ? -1 : 1;
    // The time wraps at midnight and the date stays: 20 minutes after 23:50 gives 00:10 on the
    // same day in dtpDate.
    dtpTime->setTime(dtpTime->time().addSecs(qint64(sign) * minutes * 60));
}

// Only a file can be browsed for, so the open button goes with that kind. Web and mail replace the
// text with a start to type on; choosing file leaves the text as it is.
void frmAdd::ChooseTargetKind(int kind) {
    cmdOpen->setEnabled(kind == TargetFile);
    if (kind == TargetHttp)
        txtFile->setText(QStringLiteral("http://"));
    else if (kind == TargetMail)
        txtFile->setText(kSampleMail);
}

void frmAdd::OnWorkTypeChanged() {
    // Goes by the key stored with the item, so neither the caption nor the position of the action
    // matters here.
    fraWorkFile->setVisible(imgcboWorkType->currentData().toString() == QLatin1String("File"));
}

void frmAdd::OpenTargetFile() {
    txtFile->setText(GetOpenFile(Service<IFileDialog>::Get(), kAllFilesFilter, txtFile->text()));
}

void frmAdd::OpenSoundFile() {
    QString folder = ProgramFolder() + QStringLiteral("/Media");
    // Looks for a starting folder in three steps: the program's own Media folder, then the
    // system's shared sounds folder, then the home folder. The second lookup gives an empty string
    // when there is none, which leads to the third.
    if (!QFileInfo(folder).isDir()) {
        folder = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("sounds"),
                                        QStandardPaths::LocateDirectory);
    }
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString chosen = Service<IFileDialog>::Get().GetOpenFileName(kSoundFilter, folder);
    // An empty result means nothing was chosen, and the earlier file stays.
    if (!chosen.isEmpty())
        txtSoundFile->setText(chosen);
}

void frmAdd::EditCategories() {
    frmTypeEdit editor(this);
    // Uses the same list key from which Prepare fills cmbType and under which cmdOK_Click records
    // a category.
    editor.ShowMe(kRemindAssortList);
}

QChar frmAdd::ChosenKind() const {
    const int index = cmbRemindType->currentIndex();
    // With nothing selected the index is -1, and the kind is Once.
    return index >= 0 && index < kKinds.size() ? kKinds.at(index) : QChar(RemindKind::Once);
}

int frmAdd::ChosenFormType() const {
    const QAction* checked = formTypes_->checkedAction();
    // Falls back to the first style, the same one that Prepare checks.
    return checked != nullptr ? checked->data().toInt() : 1;
}

int frmAdd::ChosenTargetKind() const {
    for (int kind = 0; kind < optFile.size(); ++kind) {
        if (optFile.at(kind)->isChecked())
            return kind;
    }
    return TargetFile;
}

void frmAdd::cmdOK_Click() {
    // Remembered even when a check below fails: the user typed it, and it is offered next time.
    cAutoRecord().DoAutoRecord(kRemindAssortList, cmbType->currentText().trimmed());
    // CheckInput has already told the user what is wrong and moved to the field, so nothing more
    // is said here and the dialog stays open with all input kept.
    if (!CheckInput())
        return;
    if (!Save())
        return;
    // The reminder is stored whatever the list does; a list that cannot be read says so and stays as it was.
    if (QString error; !LoadTodayReminds(&error))
        MsgBox(error);
    accept();
}

// Runs the checks in order and stops at the first that fails. Each one switches to the tab of the
// field concerned before focusing it, so the user returns from the message with that field in
// sight and ready to correct.
bool frmAdd::CheckInput() {
    // 1. A start already past would never fire: the user must mean it. The whole moment counts, so a day
    // before today is questioned too. A series with days still ahead is no question: its hint says that
    // only the days gone by are skipped.
    if (StartIsPast() && !SeriesGoesOn()) {
        // A yes only settles this question; the checks below still follow.
        if (!ConfirmPastStart()) {
            tabs_->setCurrentIndex(0);
            dtpDate->setFocus();
            return false;
        }
    }
    // 2. A file to open that is not there.
    if (imgcboWorkType->currentData().toString() == QLatin1String("File") &&
        ChosenTargetKind() == TargetFile && !QFileInfo::exists(txtFile->text().trimmed())) {
        // Web and mail targets are not looked up and pass as typed. The test accepts a folder as
        // well as a file, unlike the one for the sound below.
        tabs_->setCurrentIndex(1);
        txtFile->setFocus();
        MsgBox(QStringLiteral("您选择的执行文件不存在，请重新选择！"));
        return false;
    }
    // 3. A pop-up with nothing to say.
    if (chkIsShowForm->isChecked() && txtText->toPlainText().isEmpty()) {
        // Asked only when a pop-up is wanted: a reminder that just plays a sound or runs an action
        // may have no text. Spaces count as text here.
        tabs_->setCurrentIndex(0);
        txtText->setFocus();
        MsgBox(QStringLiteral("请输入提醒文字！"));
        return false;
    }
    // 4. A series that skips the days off and has no other day.
    if (chkSkipHolidays->isChecked()) {
        QString error;
        const QString type = MakeRemindType(ChosenKind(), LenientInt16(txtUnit->text()), true);
        // An empty list stops the user only when it comes without an error. If the days could not
        // be worked out, nothing is known about them and the check lets the input pass.
        if (RemindSeriesDays(type, dtpDate->date(), &error).isEmpty() && error.isEmpty()) {
            tabs_->setCurrentIndex(0);
            udUnit->setFocus();
            MsgBox(QStringLiteral("这个周期的每一天都是法定节假日，没有可以提醒的日子。"));
            return false;
        }
    }
    // 5. A sound that is not there.
    if (chkMusic->isChecked() && !QFileInfo(txtSoundFile->text().trimmed()).isFile()) {
        // A ticked box with no file chosen ends up here too, since an empty path is not a file.
        tabs_->setCurrentIndex(1);
        txtSoundFile->setFocus();
        MsgBox(QStringLiteral("您选择的声音文件不存在，请重新选择！"));
        return false;
    }
    return true;
}

// Collects the controls into the stored form and writes it, as a new reminder or over an existing
// one. The result says whether the editor may close, which is also the case when the user cancels
// the question about the series.
bool frmAdd::Save() {
    // Packs the kind, the count and the holiday choice into one string, which FillFromRecord takes
    // apart again with RemindKindOf, RemindCountOf and SkipsHolidays.
    const QString type =
        MakeRemindType(ChosenKind(), LenientInt16(txtUnit->text()), chkSkipHolidays->isChecked());
    const QTime time(dtpTime->time().hour(), dtpTime->time().minute());
    const QDate day = dtpDate->date();
    const qint16 showForm = chkIsShowForm->isChecked() ? 1 : 0;
    const qint16 formType = qint16(ChosenFormType());
    const QString text = txtText->toPlainText();
    const qint16 workType = qint16(qMax(imgcboWorkType->currentIndex(), 0));
    // The prefix is written whatever the action is, so the kind of target is still known when the
    // reminder is opened again.
    const QString workText = kTargetPrefixes.at(ChosenTargetKind()) + txtFile->text();
    const QString soundFile = chkMusic->isChecked() ? txtSoundFile->text() : QString();
    // Tones are numbered from 1 in the record, so the first entry, index 0, is stored as "1". That
    // keeps it apart from no sound, since FillFromRecord ticks the box for any value but 0.
    const QString pcSound =
        chkBeep->isChecked() ? QString::number(cmbBeepType->currentIndex() + 1) : kPcSoundNone;
    const QString assort = cmbType->currentText().trimmed();

    clsRemind store;
    if (mode_ == Mode::New) {
        // Add answers with an empty result when nothing was stored; the editor then stays open
        // with the input.
        return !store
                    .Add(type, time, day, showForm, formType, text, workType, workText, soundFile, 0, pcSound,
                         addKind_, assort)
                    .isEmpty();
    }
    bool wholeSeries = false;
    if (!groupID_.isEmpty()) {
        // Only a reminder that belongs to a group raises the question. No is the default button,
        // so pressing Enter changes this one reminder and leaves the rest of the series alone.
        const IMessageBox::Answer answer = Service<IMessageBox>::Get().ShowTitled(
            QStringLiteral("提示"),
            QStringLiteral(
                "这是一个周期性事务，您是否要更新所有修改数据，按“是”将修改全部事务，按“否”只修改本事务？"),
            IMessageBox::Buttons::YesNoCancelDefaultNo, IMessageBox::Icon::Question);
        if (answer == IMessageBox::Answer::Cancel)
            return true; // nothing written; the editor closes as after a save
        wholeSeries = answer == IMessageBox::Answer::Yes;
    }
    // The group id goes along in both cases; wholeSeries alone decides between the one reminder
    // and its whole group.
    return store.Update(remindID_, type, time, day, showForm, formType, text, workType, workText, soundFile,
                        0, pcSound, 0, assort, groupID_, wholeSeries);
}

bool ConfirmPastStart() {
    // Only an explicit yes counts as consent. No is the default button, so a hasty Enter returns
    // to the editor instead of storing a reminder that will not fire.
    return MsgBox(QStringLiteral("您输入的日期在当前日期之前，这样系统将不能为您提醒，您要这样设置吗？"),
                  IMessageBox::Buttons::YesNoDefaultNo,
                  IMessageBox::Icon::Question) == IMessageBox::Answer::Yes;
}
