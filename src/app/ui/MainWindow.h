#pragma once
// The main window TForm1 (Form1): caption with the brand, the status bar
// with the account-set switch, the tab control whose first tab holds the
// navigation, and the creation, show and close steps of the program.

#include "app/DataModule.h"

#include <QMainWindow>
#include <memory>

class QLabel;
class QStatusBar;
class QTabWidget;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // chooser: where the connection road asks for an account set (the
    // chooser dialog when null).
    explicit TForm1(IAccountChooser* chooser = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    QTabWidget* AdvPageControl1 = nullptr;
    QWidget* AdvTabSheet1 = nullptr;
    QStatusBar* RzStatusBar1 = nullptr;
    QLabel* RzStatusPane1 = nullptr;  // operator
    QLabel* RzStatusPane2 = nullptr;  // account set
    QLabel* RzStatusPane3 = nullptr;  // key help
    QLabel* Label1 = nullptr;         // "点击更换账套"

    TDM* dm() const { return dm_.get(); }

    // The display title in the caption after the brand, and the short title.
    static QString productTitle();
    static QString productShortTitle();

    // The account-set switch of the status bar.
    void Label1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void applySkin();
    void applyBrand();
    // The login runs here; it returns only after a successful login.
    void runLogin();

    IAccountChooser* chooser_;
    std::unique_ptr<IAccountChooser> ownChooser_;
    std::unique_ptr<TDM> dm_;
    bool shown_ = false;
    bool closed_ = false;
};

// The one main window; null before it is created.
TForm1* Form1();
