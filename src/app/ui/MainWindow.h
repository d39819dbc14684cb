#pragma once
// The main window TForm1 (Form1): caption with the brand, the top bar, the
// main menu, the status bar with the account-set switch, the tab control
// whose first tab holds the navigation column and the hub frames, the key
// routing, the timers, and the creation, show and close steps of the program.
// It owns the document prints of the report component (DocumentPrints).

#include "devices/Companions.h"
#include "kit/ui/ScreenRegistry.h"
#include "reports/ui/DocumentPrints.h"
#include "session/DataModule.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

class HubFrame;
class QAction;
class QButtonGroup;
class QLabel;
class QMenuBar;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class TF_Often;

// A frame of the first tab that is made the first time it is asked for (its
// hub shown, one of its controls looked up, a test reaching into it); until
// then nothing of it exists. It reads as the frame's pointer.
template <class T>
class LazyFrame {
public:
    // make: the new frame; placed: what follows once it is known as this
    // frame (its place among the others).
    void setMaker(std::function<T*()> make, std::function<void(T*)> placed)
    {
        make_ = std::move(make);
        placed_ = std::move(placed);
    }
    T* get() const
    {
        if (!frame_ && make_) {
            frame_ = make_();
            if (placed_) placed_(frame_);
        }
        return frame_;
    }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    // The frame when it is made, without making it.
    T* made() const { return frame_; }
    void replace(T* frame) { frame_ = frame; }

private:
    std::function<T*()> make_;
    std::function<void(T*)> placed_;
    mutable T* frame_ = nullptr;
};

class TForm1 : public QMainWindow, public DocumentPrints, public ScreenHost {
    Q_OBJECT
public:
    // chooser: where the connection road asks for an account set (the
    // chooser dialog when null).
    explicit TForm1(IAccountChooser* chooser = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    QWidget* AdvPanel1 = nullptr;  // top bar
    QToolButton* AdvShapeButton1 = nullptr;   // close (Esc)
    QToolButton* AdvShapeButton2 = nullptr;   // customers (F2)
    QToolButton* AdvShapeButton3 = nullptr;   // stock query (F3)
    QToolButton* AdvShapeButton4 = nullptr;   // business report (F4)
    QToolButton* AdvShapeButton6 = nullptr;   // reminders (F6)
    QToolButton* AdvShapeButton7 = nullptr;   // shift handover (F7)
    QToolButton* AdvShapeButton9 = nullptr;   // SMS
    QToolButton* AdvPOS = nullptr;            // POS front end
    QToolButton* AdvShapeButton8 = nullptr;   // web page
    QToolButton* AdvShapeButton17 = nullptr;  // web page (hidden)
    QMenuBar* MainMenu1 = nullptr;

    QTabWidget* AdvPageControl1 = nullptr;
    QWidget* AdvTabSheet1 = nullptr;
    QWidget* AdvPanel2 = nullptr;  // navigation column
    QWidget* Panel2 = nullptr;     // the hub frames
    QToolButton* AdvShapeButton10 = nullptr;  // purchase
    QToolButton* AdvShapeButton11 = nullptr;  // sales
    QToolButton* AdvShapeButton12 = nullptr;  // report centre (hidden)
    QToolButton* AdvShapeButton13 = nullptr;  // stock
    QToolButton* AdvShapeButton14 = nullptr;  // money
    QToolButton* AdvShapeButton15 = nullptr;  // settings
    QToolButton* Advhy = nullptr;             // members
    QToolButton* AdvWx = nullptr;             // repairs
    QToolButton* AdvOften = nullptr;          // shortcuts

    // The purchase hub is the first screen; the others are made when first
    // needed.
    HubFrame* F_Purchase1 = nullptr;
    LazyFrame<HubFrame> F_Sale1;
    LazyFrame<HubFrame> F_KC1;
    LazyFrame<HubFrame> F_Money1;
    LazyFrame<HubFrame> F_Setup1;
    LazyFrame<HubFrame> F_hygl1;
    LazyFrame<HubFrame> F_ReportBB1;
    LazyFrame<HubFrame> F_wx1;
    LazyFrame<TF_Often> F_Often1;

    QStatusBar* RzStatusBar1 = nullptr;
    QLabel* RzStatusPane1 = nullptr;  // operator
    QLabel* RzStatusPane2 = nullptr;  // account set
    QLabel* RzStatusPane3 = nullptr;  // key help
    QLabel* Label1 = nullptr;         // "点击更换账套"

    QTimer* Timer1 = nullptr;  // automatic backup
    QTimer* Timer2 = nullptr;  // reminders, once
    QTimer* Timer5 = nullptr;  // birthday messages, once
    // Timer1 as configured ([F_Bf] CheckBox1); it runs only with an interval.
    bool Timer1Enabled = false;

    TDM* dm() const { return dm_.get(); }
    Companions& companions() { return companions_; }

    // The display title in the caption after the brand, and the short title.
    static QString productTitle();
    static QString productShortTitle();

    // The account-set switch of the status bar.
    void Label1Click();
    // The hub frame on top of the first tab.
    QWidget* currentHub() const { return currentHub_; }
    void showHub(QWidget* frame);
    // The menu command of that object name, or null.
    QAction* menuAction(const QString& name) const;
    // TForm1.jylc: the business history.
    void jylc();
    // The hub layout of the resize handler.
    void layoutHubs();

    // The timed jobs: the backup, the reminders window and the birthday
    // messages.
    void Timer1Timer();
    void Timer2Timer();
    void Timer5Timer();

protected:
    DbConnection& printConnection() override;
    QTabWidget* screenPages() override;
    QWidget* screenWindow() override;
    void recordOperation(const QString& hubKey, const QString& sender, const QString& caption) override;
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
    void buildTopBar();
    void buildMenu();
    void buildNavigation();
    // A frame of the first tab just made: placed, shown, and under the hub
    // in front unless it comes to the front itself.
    void placeFrame(QWidget* frame);
    // The hub frames in their stacking order of old, made or not.
    std::vector<QWidget*> madeFrames() const;
    void registerOwnCommands();
    // The backup and birthday timers from the settings of the set and the
    // program folder; the reminders once the window shows. Again after a
    // switch of the set.
    void armTimers();
    void armReminders();
    bool FormKeyDown(QKeyEvent* e);
    void startCompanions();

    IAccountChooser* chooser_;
    std::unique_ptr<IAccountChooser> ownChooser_;
    std::unique_ptr<TDM> dm_;
    Companions companions_;
    QButtonGroup* navGroup_ = nullptr;
    QPointer<QWidget> currentHub_;
    std::map<QString, QAction*> actions_;
    bool shown_ = false;
    bool closed_ = false;
    bool routing_ = false;
};

// The one main window; null before it is created.
TForm1* Form1();

// Whether a shown main window arms its reminders timer (SysSetup.ini
// [F_Remind] CheckBox1 still decides); on by default. The screen tests turn
// it off, so that no reminders window comes up in the middle of a test.
void setRemindersAtStart(bool on);
