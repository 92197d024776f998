#pragma once

#include "contacts/Person.h"

#include <QList>
#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSqlRecord;
class QTabWidget;
class QWidget;

// The three tabs "个人信息", "商务信息" and "备注" with one box per contact field, as the contact editor and
// the contact list's detail pane both show them. The editor has the sex as the option pair "男"/"女" and
// the person picture; the detail pane has the sex as a text box, and its boxes are read-only.
class ContactForm final : public QObject {
    Q_OBJECT

public:
    enum class Kind { Editor, Detail };
    ContactForm(Kind kind, QWidget* parent);

    QTabWidget* Tabs() const { return tabs; }

    // Every box from the row's fields, each through NullToText; the birthday as stored ("yyyy-MM-dd").
    void FromRecord(const QSqlRecord& row);
    // The boxes as typed, birthday and tags left unset (the editor decides on those two).
    cPersonFields ToFields() const;

    QLineEdit* txtName;
    QLineEdit* txtSex = nullptr;       // detail pane
    QRadioButton* optMale = nullptr;   // editor
    QRadioButton* optFemale = nullptr; // editor
    QLabel* picPerson = nullptr;       // editor
    QLineEdit* txtBirthday;
    QLineEdit* txtSubjection;
    QLineEdit* txtTag;
    QLineEdit* txtMobilePhone;
    QLineEdit* txtFixedPhone;
    QPlainTextEdit* txtAddress;
    QLineEdit* txtCity;
    QLineEdit* txtPostcode;
    QLineEdit* txtProvince;
    QLineEdit* txtCountry;
    QLineEdit* txtEMail;
    QLineEdit* txtQQ;
    QLineEdit* txtMSN;
    QLineEdit* txtICQ;
    QLineEdit* txtHomepage;
    QLineEdit* txtCompany;
    QLineEdit* txtPosition;
    QPlainTextEdit* txtComAddress;
    QLineEdit* txtComCity;
    QLineEdit* txtComPostcode;
    QLineEdit* txtComProvince;
    QLineEdit* txtComCountry;
    QLineEdit* txtComFixedPhone;
    QLineEdit* txtFax;
    QLineEdit* txtComMobilePhone;
    QLineEdit* txtComEMail;
    QLineEdit* txtComHomepage;
    QPlainTextEdit* txtMemo;

    // Every box in tab order: personal tab, memo, then the business tab.
    QList<QWidget*> TabOrder() const;

protected:
    // Enter in a one-line box of the detail pane (the tag box excepted) moves on to the next box, as Tab
    // does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabWidget* tabs;
};
