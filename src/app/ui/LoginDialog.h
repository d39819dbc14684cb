#pragma once
// The login dialog TF_Login ("用户登录"). Tag 0 at start-up (cancel or Esc
// ends the program), 1 for the shift handover (cancel just closes; Esc
// still ends the program), 2 for the login into another account set (cancel
// and Esc return to the set in use).

#include "session/Login.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDM;

class TF_Login : public QDialog {
    Q_OBJECT
public:
    TF_Login(TDM& dm, int tag, QWidget* parent = nullptr);

    QComboBox* AdvComboBox1 = nullptr;  // operators
    QLineEdit* AdvEdit1 = nullptr;      // password
    QPushButton* Button1 = nullptr;     // OK
    QPushButton* Button2 = nullptr;     // cancel
    QLabel* Label3 = nullptr;           // the maker's line
    QLabel* Image1 = nullptr;           // the maker's picture

    // Where the SMS login thread's status text goes (on the user-interface
    // thread); the main window's third status pane by default.
    void setSmsStatusTarget(QLabel* pane) { smsTarget_ = pane; }

    void Button1Click();
    void Button2Click();
    // The operator gave up in a way that ends the program.
    bool endRequested() const { return endRequested_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    TDM& dm_;
    int tag_;
    std::vector<LoginOperator> operators_;
    QLabel* smsTarget_ = nullptr;
    bool endRequested_ = false;
};

// Runs the login at start-up (Tag 0), for the shift handover (Tag 1) or
// into another account set (Tag 2);
// true when an operator is logged in.
bool RunLoginDialog(TDM& dm, int tag, QLabel* smsStatusPane);

// What the main window runs for the login: the dialog, unless a test put
// another runner in its place (empty restores the dialog).
using LoginRunner = std::function<bool(TDM& dm, int tag, QLabel* smsStatusPane)>;
void setLoginRunner(LoginRunner runner);
bool RunLogin(TDM& dm, int tag, QLabel* smsStatusPane);
