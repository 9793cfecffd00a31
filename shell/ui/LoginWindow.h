/*
 * Declares the login dialog. It owns its LoginControl by value and exposes it and its widgets
 * through accessors. The private handlers feed the field texts into the control, and sync() shows
 * the result.
 */
#pragma once
// The login window ("Flog"): user, password and, behind F2, the database path.
#include "shell/LoginControl.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace wg {

class LoginWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);

    LoginControl& control() { return c_; }
    // For tests and screenshots.
    QLineEdit* userEdit() const { return user_; }
    QLineEdit* passEdit() const { return pass_; }
    QLineEdit* pathEdit() const { return path_; }
    QPushButton* enterButton() const { return enter_; }
    QLabel* infoLabel() const { return info_; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void sync();
    void doLogin();
    void doCancel();
    void leavePath();

    LoginControl c_;
    // Created in the constructor with the dialog as parent, so Qt deletes them with it.
    QLineEdit *user_, *pass_, *path_;
    QLabel *userLabel_, *passLabel_, *pathLabel_, *info_;
    QPushButton *enter_, *close_;
};

} // namespace wg
