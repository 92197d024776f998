#pragma once

#include <QDialog>
#include <QString>

class ContactForm;

// The contact editor "人员信息": enters a new contact or changes one, modal. Saving writes every field into
// bus_person, gives a new contact its identifier and counts the tags.
class frmNetworking final : public QDialog {
    Q_OBJECT

public:
    explicit frmNetworking(QWidget* parent = nullptr);

    // A new contact in `group`; true when it was saved.
    bool Add(const QString& group = QString());
    // The contact `id`; true when it was saved.
    bool Edit(const QString& id);

    // After a save: the contact's identifier and its group as saved.
    QString PersonID() const { return id_; }
    QString SavedGroup() const { return savedGroup_; }

    ContactForm* Form() const { return form_; }

private:
    void Init();
    // True when the birthday box is blank or holds a day; otherwise says so and puts the focus there.
    bool CheckBirthday();
    void SaveData();

    enum class Mode { Add, Edit };
    Mode mode_ = Mode::Add;
    QString id_;
    QString group_;
    QString savedGroup_;
    bool result_ = false;
    ContactForm* form_;
    QWidget* cmdOK = nullptr;
    QWidget* cmdCancel = nullptr;
};
