/*
 * Builds the tabbed form for one contact and moves its values between a database row and the
 * boxes. The constructor creates the pages through small helpers that make, name and caption each
 * box. Its kind decides between an editable form, with radio buttons for the sex and a picture,
 * and a read-only one with a plain text box for the sex. TabOrder serves both the focus chain and
 * the pass that locks the boxes. FromRecord fills the form and ToFields reads it back, and both
 * test which sex widget was created.
 */
#include "contacts/ContactForm.h"

#include "store/Database.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The caller gets a box already owned by `parent`, so nothing has to delete it. The object name
// equals the member's name, which lets the box be found by name in the widget tree.
QLineEdit* NewLine(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// `lines` fixes the height to that many text lines; 0 leaves the height to the layout, as the memo
// page needs.
QPlainTextEdit* NewText(const char* name, QWidget* parent, int lines) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    // Without this, Tab would type a tab character into the text and the keyboard focus could not
    // walk on through the form.
    box->setTabChangesFocus(true);
    if (lines > 0) {
        // Text height alone would cut off the last line, so the frame and the document margin are
        // added, both at top and bottom. With a line spacing of 16, a frame of 1 and a margin of
        // 4, two lines take 32 + 2 + 8 = 42 pixels.
        const int height = box->fontMetrics().lineSpacing() * lines + 2 * box->frameWidth() +
                           static_cast<int>(box->document()->documentMargin() * 2);
        box->setFixedHeight(height);
    }
    return box;
}

// A label with its box as buddy; the box's accessible name says which field it is.
void AddRow(QGridLayout* grid, int row, int column, const QString& caption, QWidget* box,
            const QString& accessible = QString()) {
    // The label goes on the box's own page, so the box must have been created with that page as
    // its parent before it is passed in.
    auto* label = new QLabel(caption, box->parentWidget());
    label->setBuddy(box);
    box->setAccessibleName(accessible.isEmpty() ? caption : accessible);
    // Beside a box of several lines a centred caption would float halfway down, so there it is
    // aligned with the top. A row takes two grid columns: the caption in `column`, the box in the
    // one after it.
    grid->addWidget(label, row, column,
                    Qt::AlignRight | (qobject_cast<QPlainTextEdit*>(box) ? Qt::AlignTop : Qt::AlignVCenter));
    grid->addWidget(box, row, column + 1);
}

// A bold heading with a grey rule after it.
QWidget* Heading(const QString& caption, QWidget* parent) {
    auto* heading = new QWidget(parent);
    auto* layout = new QHBoxLayout(heading);
    layout->setContentsMargins(0, 4, 0, 0);
    auto* label = new QLabel(caption, heading);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    auto* rule = new QFrame(heading);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: gray;"));
    layout->addWidget(label);
    // The stretch factor gives the rule all the width the caption leaves over.
    layout->addWidget(rule, 1);
    return heading;
}

// QSqlRecord gives an invalid value, not an error, for a column it does not have, so a misspelt
// name here does not stop the load. Check the name against the query when a box stays empty.
QString Text(const QSqlRecord& row, const char* column) {
    return NullToText(row.value(QLatin1String(column)));
}
} // namespace

// `parent` owns both this object and the tab widget, so the two go together when it is destroyed.
// The tab widget is not put into a layout here; that is left to the code that creates the form.
ContactForm::ContactForm(Kind kind, QWidget* parent) : QObject(parent) {
    tabs = new QTabWidget(parent);
    tabs->setObjectName(QStringLiteral("tabPerson"));

    // Personal.
    auto* personal = new QWidget(tabs);
    auto* grid = new QGridLayout(personal);
    txtName = NewLine("txtName", personal);
    AddRow(grid, 0, 0, QStringLiteral("姓名"), txtName);
    if (kind == Kind::Editor) {
        // The two options share this container as their parent, and Qt makes radio buttons with
        // the same parent exclusive. Checking one therefore unchecks the other, which FromRecord
        // relies on when it sets just one of them.
        auto* sex = new QWidget(personal);
        auto* sexLayout = new QHBoxLayout(sex);
        sexLayout->setContentsMargins(0, 0, 0, 0);
        optMale = new QRadioButton(QStringLiteral("男"), sex);
        optMale->setObjectName(QStringLiteral("optMale"));
        optFemale = new QRadioButton(QStringLiteral("女"), sex);
        optFemale->setObjectName(QStringLiteral("optFemale"));
        // One option is checked from the start, so ToFields has a definite answer even when no
        // record was ever loaded.
        optMale->setChecked(true);
        sexLayout->addWidget(optMale);
        sexLayout->addWidget(optFemale);
        sexLayout->addStretch();
        // Each option is read by its own caption; the pair is named after the label.
        auto* label = new QLabel(QStringLiteral("性别"), personal);
        sex->setAccessibleName(label->text());
        grid->addWidget(label, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(sex, 1, 1);
    } else {
        txtSex = NewLine("txtSex", personal);
        AddRow(grid, 1, 0, QStringLiteral("性别"), txtSex);
    }
    txtBirthday = NewLine("txtBirthday", personal);
    txtBirthday->setToolTip(QStringLiteral("输入格式:年-月-日"));
    txtBirthday->setPlaceholderText(QStringLiteral("1980-01-31"));
    AddRow(grid, 2, 0, QStringLiteral("生日"), txtBirthday);
    txtSubjection = NewLine("txtSubjection", personal);
    AddRow(grid, 3, 0, QStringLiteral("隶属"), txtSubjection);
    txtTag = NewLine("txtTag", personal);
    txtTag->setToolTip(QStringLiteral("多个标签请用空格分开"));
    AddRow(grid, 4, 0, QStringLiteral("标签"), txtTag);
    if (kind == Kind::Editor) {
        picPerson = new QLabel(personal);
        picPerson->setObjectName(QStringLiteral("picPerson"));
        picPerson->setAccessibleName(QStringLiteral("人员照片"));
        picPerson->setFrameShape(QFrame::Box);
        // The square follows the font through the height of a one-line box: a hint of 24 pixels
        // gives a side of 96. The 256-pixel picture is scaled down to it by the label.
        const int side = txtName->sizeHint().height() * 4;
        picPerson->setFixedSize(side, side);
        picPerson->setScaledContents(true);
        picPerson->setPixmap(QIcon(QStringLiteral(":/person.svg")).pixmap(256, 256));
        // Covers rows 0 to 4 of the right-hand pair of columns, so no row above the phone heading
        // may place a box in columns 3 or 4 of this page.
        grid->addWidget(picPerson, 0, 3, 5, 2, Qt::AlignRight | Qt::AlignTop);
    }

    grid->addWidget(Heading(QStringLiteral("电话号码"), personal), 5, 0, 1, 5);
    txtMobilePhone = NewLine("txtMobilePhone", personal);
    AddRow(grid, 6, 0, QStringLiteral("移动电话"), txtMobilePhone);
    txtFixedPhone = NewLine("txtFixedPhone", personal);
    AddRow(grid, 6, 3, QStringLiteral("固定电话"), txtFixedPhone);

    grid->addWidget(Heading(QStringLiteral("地址"), personal), 7, 0, 1, 5);
    txtAddress = NewText("txtAddress", personal, 2);
    AddRow(grid, 8, 0, QStringLiteral("地址"), txtAddress);
    txtCity = NewLine("txtCity", personal);
    AddRow(grid, 9, 0, QStringLiteral("城市"), txtCity);
    txtPostcode = NewLine("txtPostcode", personal);
    AddRow(grid, 10, 0, QStringLiteral("邮编"), txtPostcode);
    txtProvince = NewLine("txtProvince", personal);
    AddRow(grid, 11, 0, QStringLiteral("省份"), txtProvince);
    txtCountry = NewLine("txtCountry", personal);
    AddRow(grid, 12, 0, QStringLiteral("国家"), txtCountry);
    txtEMail = NewLine("txtEMail", personal);
    AddRow(grid, 8, 3, QStringLiteral("Email"), txtEMail);
    txtQQ = NewLine("txtQQ", personal);
    AddRow(grid, 9, 3, QStringLiteral("QQ"), txtQQ);
    txtMSN = NewLine("txtMSN", personal);
    AddRow(grid, 10, 3, QStringLiteral("MSN"), txtMSN);
    txtICQ = NewLine("txtICQ", personal);
    AddRow(grid, 11, 3, QStringLiteral("ICQ"), txtICQ);
    txtHomepage = NewLine("txtHomepage", personal);
    AddRow(grid, 12, 3, QStringLiteral("主页"), txtHomepage);
    // Column 2 holds no widget on either page and is only the gap between the two pairs. Columns 1
    // and 4, the boxes, share the spare width equally.
    grid->setColumnMinimumWidth(2, 12);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    // Row 13 lies just past the last used row and takes the spare height, which keeps the rows
    // above packed together. A new row at the bottom has to push this number down too.
    grid->setRowStretch(13, 1);
    tabs->addTab(personal, QStringLiteral("个人信息"));

    // Business.
    auto* business = new QWidget(tabs);
    auto* work = new QGridLayout(business);
    txtCompany = NewLine("txtCompany", business);
    AddRow(work, 0, 0, QStringLiteral("公司"), txtCompany);
    txtPosition = NewLine("txtPosition", business);
    AddRow(work, 1, 0, QStringLiteral("职位"), txtPosition);
    txtComAddress = NewText("txtComAddress", business, 2);
    // Captions such as this one also occur on the personal page. The longer accessible name lets a
    // screen reader tell the two boxes apart.
    AddRow(work, 2, 0, QStringLiteral("地址"), txtComAddress, QStringLiteral("商务地址"));
    txtComCity = NewLine("txtComCity", business);
    AddRow(work, 3, 0, QStringLiteral("城市"), txtComCity, QStringLiteral("商务城市"));
    txtComPostcode = NewLine("txtComPostcode", business);
    AddRow(work, 4, 0, QStringLiteral("邮编"), txtComPostcode, QStringLiteral("商务邮编"));
    txtComProvince = NewLine("txtComProvince", business);
    AddRow(work, 5, 0, QStringLiteral("省份"), txtComProvince, QStringLiteral("商务省份"));
    txtComCountry = NewLine("txtComCountry", business);
    AddRow(work, 6, 0, QStringLiteral("国家"), txtComCountry, QStringLiteral("商务国家"));
    work->addWidget(Heading(QStringLiteral("电话号码"), business), 0, 3, 1, 2);
    txtComFixedPhone = NewLine("txtComFixedPhone", business);
    AddRow(work, 1, 3, QStringLiteral("固定电话"), txtComFixedPhone, QStringLiteral("商务固定电话"));
    txtFax = NewLine("txtFax", business);
    AddRow(work, 2, 3, QStringLiteral("传真"), txtFax);
    txtComMobilePhone = NewLine("txtComMobilePhone", business);
    AddRow(work, 3, 3, QStringLiteral("移动电话"), txtComMobilePhone, QStringLiteral("商务移动电话"));
    txtComEMail = NewLine("txtComEMail", business);
    AddRow(work, 4, 3, QStringLiteral("Email"), txtComEMail, QStringLiteral("商务Email"));
    txtComHomepage = NewLine("txtComHomepage", business);
    AddRow(work, 5, 3, QStringLiteral("主页"), txtComHomepage, QStringLiteral("商务主页"));
    work->setColumnMinimumWidth(2, 12);
    work->setColumnStretch(1, 1);
    work->setColumnStretch(4, 1);
    // Row 7 is the empty one here, since the left-hand column ends at row 6.
    work->setRowStretch(7, 1);
    tabs->addTab(business, QStringLiteral("商务信息"));

    // Memo: long lines stay whole, with a scroll bar across.
    auto* memo = new QWidget(tabs);
    auto* memoLayout = new QVBoxLayout(memo);
    txtMemo = NewText("txtMemo", memo, 0);
    txtMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtMemo->setAccessibleName(QStringLiteral("备注"));
    memoLayout->addWidget(txtMemo);
    tabs->addTab(memo, QStringLiteral("备注"));

    const QList<QWidget*> order = TabOrder();
    // Each call places the second box right after the first, so the pairs must be linked from
    // front to back. For a, b, c that is a to b, then b to c.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    if (kind == Kind::Editor)
        return; // Enter saves, as in the other editors (the dialog's keys)
    // The detail pane only shows: what is typed there would never be saved, so nothing can be typed, and
    // the boxes wear the window's colour rather than the white of a box that takes input. Enter walks on.
    for (QWidget* box : order) {
        // A box's palette can only be changed as a copy that is set again. Just the background
        // role is replaced, so the text keeps its colour.
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        box->setPalette(palette);
        if (auto* line = qobject_cast<QLineEdit*>(box)) {
            line->setReadOnly(true);
            // The tag box is left out of the filter and so receives Enter itself, while in the
            // other one-line boxes Enter moves the focus.
            if (box != txtTag)
                box->installEventFilter(this);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
            text->setReadOnly(true);
        }
    }
}

// Needs the boxes to exist already, so the constructor calls it after the last page is built. A
// box missing from this list is also missed by the read-only pass, and would stay open to typing
// in the detail pane. The memo comes before the business boxes here, although its page is the last
// tab.
QList<QWidget*> ContactForm::TabOrder() const {
    QList<QWidget*> order = {txtName};
    if (optMale)
        order << optMale << optFemale;
    else
        order << txtSex;
    order << txtBirthday << txtSubjection << txtTag << txtMobilePhone << txtFixedPhone << txtAddress
          << txtCity << txtPostcode << txtProvince << txtCountry << txtEMail << txtQQ << txtMSN << txtICQ
          << txtHomepage << txtMemo << txtCompany << txtPosition << txtComAddress << txtComCity
          << txtComPostcode << txtComProvince << txtComCountry << txtComFixedPhone << txtFax
          << txtComMobilePhone << txtComEMail << txtComHomepage;
    return order;
}

// Sees just the boxes that the read-only pass installed it on. Both the main Enter key and the one
// on the number pad count.
bool ContactForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The Tab goes to the same box and passes through this filter again, where it is not
            // an Enter and so reaches the box, which hands the focus on. sendEvent delivers at
            // once and takes no ownership, so the event may live on the stack.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(watched, &tab);
            // Stops the Enter here, so the box does not act on it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Overwrites the boxes one by one, so nothing of a contact shown before remains in them. The
// record must carry the columns under the names used here.
void ContactForm::FromRecord(const QSqlRecord& row) {
    txtName->setText(Text(row, "personName"));
    // Shown as stored in the text box. With radio buttons, 男 checks the first option and anything
    // else, an empty value included, the second.
    const QString sex = Text(row, "sex");
    if (txtSex)
        txtSex->setText(sex);
    else if (sex == QStringLiteral("男"))
        optMale->setChecked(true);
    else
        optFemale->setChecked(true);
    txtBirthday->setText(Text(row, "birthday"));
    txtSubjection->setText(Text(row, "subjection"));
    txtTag->setText(Text(row, "thetag"));
    txtMobilePhone->setText(Text(row, "mobilePhone"));
    txtFixedPhone->setText(Text(row, "fixedPhone"));
    txtAddress->setPlainText(Text(row, "address"));
    txtCity->setText(Text(row, "city"));
    txtPostcode->setText(Text(row, "postcode"));
    txtProvince->setText(Text(row, "province"));
    txtCountry->setText(Text(row, "country"));
    txtEMail->setText(Text(row, "EMail"));
    txtQQ->setText(Text(row, "QQ"));
    txtMSN->setText(Text(row, "MSN"));
    txtICQ->setText(Text(row, "ICQ"));
    txtHomepage->setText(Text(row, "homepage"));
    txtCompany->setText(Text(row, "company"));
    txtPosition->setText(Text(row, "Position"));
    txtComAddress->setPlainText(Text(row, "comaddress"));
    txtComCity->setText(Text(row, "comcity"));
    txtComPostcode->setText(Text(row, "compostcode"));
    txtComProvince->setText(Text(row, "comprovince"));
    txtComCountry->setText(Text(row, "comcountry"));
    txtComFixedPhone->setText(Text(row, "comfixedPhone"));
    txtFax->setText(Text(row, "fax"));
    txtComMobilePhone->setText(Text(row, "commobilePhone"));
    txtComEMail->setText(Text(row, "comEMail"));
    txtComHomepage->setText(Text(row, "comhomepage"));
    txtMemo->setPlainText(Text(row, "memorandum"));
}

// Takes the texts exactly as they stand, with no trimming or checking. The birthday and tag boxes
// are not copied into the result, so a caller that wants them reads txtBirthday and txtTag itself.
cPersonFields ContactForm::ToFields() const {
    cPersonFields f;
    f.personName = txtName->text();
    if (txtSex)
        f.sex = txtSex->text();
    else
        f.sex = optMale->isChecked() ? QStringLiteral("男") : QStringLiteral("女");
    f.subjection = txtSubjection->text();
    f.mobilePhone = txtMobilePhone->text();
    f.fixedPhone = txtFixedPhone->text();
    f.EMail = txtEMail->text();
    // The lines of a multi-line box come back joined by newline characters, the form in which
    // FromRecord's setPlainText splits them again.
    f.address = txtAddress->toPlainText();
    f.city = txtCity->text();
    f.province = txtProvince->text();
    f.postcode = txtPostcode->text();
    f.country = txtCountry->text();
    f.ICQ = txtICQ->text();
    f.MSN = txtMSN->text();
    f.QQ = txtQQ->text();
    f.homepage = txtHomepage->text();
    f.company = txtCompany->text();
    f.Position = txtPosition->text();
    f.fax = txtFax->text();
    f.comfixedPhone = txtComFixedPhone->text();
    f.commobilePhone = txtComMobilePhone->text();
    f.comEMail = txtComEMail->text();
    f.comhomepage = txtComHomepage->text();
    f.comaddress = txtComAddress->toPlainText();
    f.comcity = txtComCity->text();
    f.comprovince = txtComProvince->text();
    f.compostcode = txtComPostcode->text();
    f.comcountry = txtComCountry->text();
    f.memorandum = txtMemo->toPlainText();
    return f;
}
