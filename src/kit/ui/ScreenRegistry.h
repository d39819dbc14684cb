#pragma once
// The one registry of the program's screens and commands.
//
// A screen is registered once under its form's object name ("F_S_XS") with a
// factory. A command (hub button, menu command, top-bar button, function
// key, shortcut button) is registered once with the screen it opens, how it
// opens (tab or modal), its right (group, position) and its recent
// operation (hub key, control name, caption). Running a command:
//   - its screen not registered: "该功能尚未提供", nothing else;
//   - the rights gate (TF_Popedom on a denial, nothing else);
//   - hourglass, the recent operation (when it has one);
//   - tab: an open form of that name only gets its tab to the front; else
//     the factory makes it and it becomes a closable tab of the page
//     control; modal: made, shown modally, freed.
// Closing a tab screen (its close button, a double click on the tab row,
// its own close()) makes the page before it active and frees it.

#include <QHash>
#include <QTabWidget>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>


enum class OpenAs {
    Tab,         // at its designed place (top left)
    TabCentred,  // centred in the tab (the document sheets)
    TabFilling,  // aligned to fill the tab
    Modal,       // modal dialog for one use
};

// What a factory is told: the command that opens the screen and its variant
// (a page to show, the list of a list editor ...).
struct OpenRequest {
    QString command;
    int variant = 0;
    QWidget* parent = nullptr;  // the tab sheet for tab screens, the main window for dialogs
};
using ScreenFactory = std::function<QWidget*(const OpenRequest&)>;

// What screens need of the window that hosts them: where tab screens open,
// the parent of modal screens, and the record of recent operations. The
// main window implements it; the registry holds none of the window's own.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    virtual QTabWidget* screenPages() = 0;
    virtual QWidget* screenWindow() = 0;
    // A command that opens a screen records itself (hub key, control, caption).
    virtual void recordOperation(const QString& hubKey, const QString& sender, const QString& caption) = 0;
};

// A tab screen that follows a switch of the account set (another set, or
// the set in use opened again). A tab screen without it is closed through
// its own close handler before the switch and made anew on the set the
// program then works in.
class SetSwitchAware {
public:
    enum class Follow {
        Refresh,  // stays, and is told setChanged()
        Remake,   // closed before the switch, made anew after it
        Close,    // closed before the switch (unsaved work given up)
    };
    virtual ~SetSwitchAware() = default;
    // Asked of every tab screen before the switch: a screen holding unsaved
    // work asks its own close question. It only asks: nothing changes yet,
    // since a later screen may still stop the switch.
    virtual bool mayCloseForSwitch() { return true; }
    // How the screen follows the switch once every screen agreed.
    virtual Follow followSwitch() const { return Follow::Refresh; }
    // The set changed: the screen reads again what it shows and keeps
    // (lists, choices, settings).
    virtual void setChanged() {}
};

struct Command {
    QString id;       // "Purchase.AdvShapeButton1", "menu.P_cghz" ...
    QString caption;  // what the operator sees
    QString screen;   // form object name; empty for an own handler (action)
    OpenAs openAs = OpenAs::Tab;
    int group = 0, pos = 0;                 // right; group 0 = none
    QString hubKey, sender, recentCaption;  // recent operation; empty hubKey = none
    std::function<void(const OpenRequest&)> action;  // own handler instead of a screen
    QString forward;  // runs that command instead (a route through a hub)
};

class ScreenRegistry : public QObject {
    Q_OBJECT
public:
    static ScreenRegistry& instance();

    // Screens of later work register themselves here.
    void registerScreen(const QString& formName, ScreenFactory factory);
    void unregisterScreen(const QString& formName);
    bool hasScreen(const QString& formName) const;
    // A new instance of a registered screen for the caller to show (null
    // when none is registered); the caller owns it.
    QWidget* create(const QString& formName, const OpenRequest& r) const;

    void addCommand(Command c);
    const Command* command(const QString& id) const;
    // The ids of every command, in order.
    QStringList commandIds() const;
    // A control of a hub (or of the main window) that runs a command: the
    // shortcut and recent-operation buttons find it by (hub key, name).
    void bindControl(const QString& hubKey, const QString& controlName, const QString& commandId, int variant = 0);
    // The command id bound to that control, empty when none.
    QString commandFor(const QString& hubKey, const QString& controlName, int* variant = nullptr) const;
    // Asked when no control of that name is bound under the hub key, before
    // commandFor gives up: the host makes the hub of that key if it is not
    // made yet (its frames are made when first needed), which binds its
    // controls.
    void setControlSource(std::function<void(const QString& hubKey)> source) { controlSource_ = std::move(source); }

    // Runs a command; true when it did something (opened, activated, ran).
    bool run(const QString& id, int variant = 0);
    // Runs the command bound to a control; false (and nothing) when none.
    bool runControl(const QString& hubKey, const QString& controlName);

    // The window that hosts the screens (null: none; commands then open
    // nothing in tabs and modal screens have no parent).
    void setHost(ScreenHost* host);
    QTabWidget* pages() const { return pages_; }

    // TDM.FindForm: the open form of that name (a tab screen or a top-level
    // window), or null; errors give null.
    QWidget* FindForm(const QString& formName) const;
    // TDM.TabClose: closes the form of the active tab unless it is the first.
    void TabClose();
    // TDM.CloseDockForm: the page before the form's tab becomes active, the
    // form is hidden, detached and freed with its tab.
    void CloseDockForm(QWidget* form);
    // The form held by a tab sheet (its Tag), or null.
    static QWidget* formOfSheet(QWidget* sheet);

    // The account-set switch, in two steps around the reopening of the
    // connection. leaveSet asks every tab screen (in tab order) whether it
    // may follow; the first that says no stops it and nothing changes
    // (false). Otherwise the screens to close or make anew are closed while
    // the set they worked in is still open (their close questions already
    // answered: switching() is true meanwhile), and true. enterSet then
    // makes those screens anew in their places and tells the others that
    // the set changed; the tab that was in front stays in front. A screen
    // whose command's right the operator now logged in lacks is closed (or
    // not made again).
    bool leaveSet();
    void enterSet();
    bool switching() const { return switching_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ScreenRegistry() = default;
    void openTab(const Command& c, const OpenRequest& r);
    void openModal(const Command& c, const OpenRequest& r);

    std::map<QString, ScreenFactory> factories_;
    std::map<QString, Command> commands_;
    std::map<std::pair<QString, QString>, std::pair<QString, int>> controls_;
    std::function<void(const QString&)> controlSource_;
    QPointer<QTabWidget> pages_;
    QPointer<QWidget> mainWindow_;
    ScreenHost* host_ = nullptr;
    std::map<QString, QPointer<QWidget>> tabForms_;
    std::map<QWidget*, std::pair<Command, OpenRequest>> tabOpened_;  // how each tab screen was opened
    QObject* closing_ = nullptr;
    // Screens of a switch under way: those made anew (command, request, tab
    // index) and those that stayed.
    struct Remade {
        Command command;
        OpenRequest request;
        int index = 0;
    };
    std::vector<Remade> remade_;
    std::vector<std::pair<QPointer<QWidget>, int>> stayed_;  // with their tab index
    QPointer<QWidget> front_;
    QString frontName_;
    bool switching_ = false;
};

ScreenRegistry& screens();
