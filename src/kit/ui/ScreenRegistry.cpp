/*
 * Maps form names to factories and command ids to commands, and runs a command by opening its
 * screen as a tab or a modal dialog. A control leads to a command id, run() checks the right and
 * then openTab or openModal calls the factory. Each tab page and its form point at each other
 * through their "Tag" property, and tabForms_ and tabOpened_ record which forms are open and how
 * they were opened. A close event of such a form is caught here so that its tab goes with it.
 * leaveSet() and enterSet() form a pair around a switch of the account set and share the lists of
 * closed and kept screens.
 */
#include "ScreenRegistry.h"

#include "kit/ui/EditBoxes.h"
#include "kit/ui/Popedom.h"
#include "core/Messages.h"
#include "session/Rights.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

// The widest a document sheet grows to on a large screen.
constexpr int kSheetMaxWidth = 1400;

}  // namespace

ScreenRegistry& ScreenRegistry::instance()
{
    static ScreenRegistry* r = new ScreenRegistry;  // lives to the end of the run
    return *r;
}

ScreenRegistry& screens() { return ScreenRegistry::instance(); }

// A second registration under the same name replaces the first.
void ScreenRegistry::registerScreen(const QString& formName, ScreenFactory factory)
{
    factories_[formName] = std::move(factory);
}

QWidget* ScreenRegistry::create(const QString& formName, const OpenRequest& r) const
{
    const auto it = factories_.find(formName);
    return it == factories_.end() ? nullptr : it->second(r);
}

void ScreenRegistry::unregisterScreen(const QString& formName) { factories_.erase(formName); }

bool ScreenRegistry::hasScreen(const QString& formName) const { return factories_.count(formName) != 0; }

void ScreenRegistry::addCommand(Command c)
{
    // The id is copied first, since c is moved from in the statement that uses the id as key.
    const QString id = c.id;
    commands_[id] = std::move(c);
}

// The pointer leads into the map itself, so a later addCommand with the same id changes what it
// points to; run() copies the command before opening anything for that reason.
const Command* ScreenRegistry::command(const QString& id) const
{
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : &it->second;
}

QStringList ScreenRegistry::commandIds() const
{
    QStringList ids;
    for (const auto& [id, c] : commands_) ids << id;
    return ids;
}

void ScreenRegistry::bindControl(const QString& hubKey, const QString& controlName, const QString& commandId, int variant)
{
    controls_[{hubKey, controlName}] = {commandId, variant};
}

QString ScreenRegistry::commandFor(const QString& hubKey, const QString& controlName, int* variant) const
{
    auto it = controls_.find({hubKey, controlName});
    // The source may bind controls while it runs, so the lookup is repeated once after it. When
    // that fails too, *variant stays as the caller set it.
    if (it == controls_.end() && controlSource_) {
        controlSource_(hubKey);
        it = controls_.find({hubKey, controlName});
    }
    if (it == controls_.end()) return QString();
    if (variant) *variant = it->second.second;
    return it->second.first;
}

bool ScreenRegistry::runControl(const QString& hubKey, const QString& controlName)
{
    int variant = 0;
    const QString id = commandFor(hubKey, controlName, &variant);
    return !id.isEmpty() && run(id, variant);
}

// Only forgets the tab screens of the previous host; it does not close them.
void ScreenRegistry::setHost(ScreenHost* host)
{
    host_ = host;
    pages_ = host ? host->screenPages() : nullptr;
    mainWindow_ = host ? host->screenWindow() : nullptr;
    tabForms_.clear();
    tabOpened_.clear();
}

bool ScreenRegistry::run(const QString& id, int variant)
{
    const Command* c = command(id);
    if (!c) {
        messages().info(QStringLiteral("该功能尚未提供"));
        return false;
    }
    // A forwarding command hands over before its own right is looked at: the right, screen and
    // recent operation of the target count. Forwards must not form a circle, as the recursion has
    // no other end.
    if (!c->forward.isEmpty()) return run(c->forward, variant);
    OpenRequest r;
    r.command = id;
    r.variant = variant;
    r.parent = mainWindow_;
    if (c->action) {
        if (c->group && !CheckPopedom(c->group, c->pos)) return false;
        c->action(r);
        return true;
    }
    if (!hasScreen(c->screen)) {
        messages().info(QStringLiteral("该功能尚未提供"));
        return false;
    }
    if (c->group && !CheckPopedom(c->group, c->pos)) return false;
    const Command copy = *c;  // the command table may change while a dialog runs
    {
        // The hourglass is confined to this block, so that it is gone before a modal dialog waits
        // for the operator.
        WaitCursor wait;
        if (!copy.hubKey.isEmpty() && host_) host_->recordOperation(copy.hubKey, copy.sender, copy.recentCaption);
        if (copy.openAs != OpenAs::Modal) {
            openTab(copy, r);
            return true;
        }
    }
    openModal(copy, r);
    return true;
}

void ScreenRegistry::openTab(const Command& c, const OpenRequest& request)
{
    if (!pages_) return;
    if (QWidget* open = FindForm(c.screen)) {
        // FindForm also finds top-level windows. One without a sheet in its Tag is left where it
        // is, and no second copy is made.
        if (QWidget* sheet = open->property("Tag").value<QWidget*>()) pages_->setCurrentWidget(sheet);
        return;
    }
    // The page scrolls a screen larger than the room it has, so that no
    // screen makes the main window grow beyond its screen.
    auto* sheet = new QScrollArea;
    sheet->setObjectName(c.screen);
    sheet->setFrameShape(QFrame::NoFrame);
    sheet->setWidgetResizable(true);
    auto* room = new QWidget;
    room->setObjectName(QStringLiteral("ScreenRoom"));
    sheet->setWidget(room);
    OpenRequest r = request;
    // The factory gets the room inside the scroll area as parent, not the main window that run()
    // put in the request.
    r.parent = room;
    QWidget* form = nullptr;
    try {
        form = factories_.at(c.screen)(r);
    } catch (...) {
        // The sheet owns the room and with it whatever the factory had already parented there, so
        // this frees a half-made screen before the error goes on.
        delete sheet;
        throw;
    }
    if (!form) {
        delete sheet;
        return;
    }
    if (form->objectName().isEmpty()) form->setObjectName(c.screen);
    // WA_Resized is set only when a size was given explicitly; without it the size is a mere
    // default and designed stays invalid. It is read before the layout below gives the form
    // another size.
    const QSize designed = form->testAttribute(Qt::WA_Resized) ? form->size() : QSize();
    form->setParent(room, Qt::Widget);
    if (c.openAs == OpenAs::TabCentred) {
        // A document sheet grows with the tab: its lines take the height,
        // its width grows up to a readable measure and stays centred.
        auto* lay = new QHBoxLayout(room);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        lay->addStretch(1);
        // The weight 1000 against 1 and 1 gives the form practically the whole width until its
        // maximum stops it. In a room 2000 wide a form limited to 1400 leaves 600, split into 300
        // on each side.
        lay->addWidget(form, 1000);
        lay->addStretch(1);
        // A form designed wider than the limit keeps its width: 1500 gives 1500, while an invalid
        // size has width -1 and gives 1400.
        form->setMaximumWidth(qMax(kSheetMaxWidth, designed.width()));
    } else {
        // A list or a report fills the tab; the size it was designed at is
        // the least it is given (the page scrolls below it).
        auto* lay = new QVBoxLayout(room);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(form);
        if (c.openAs == OpenAs::Tab && designed.isValid() && !form->layout())
            form->setMinimumSize(designed);
    }
    // The two Tags tie form and sheet together both ways; formOfSheet and CloseDockForm depend on
    // them.
    form->setProperty("Tag", QVariant::fromValue<QWidget*>(sheet));
    sheet->setProperty("Tag", QVariant::fromValue<QWidget*>(form));
    form->installEventFilter(this);
    tabForms_[c.screen] = form;
    tabOpened_[form] = {c, request};
    // Covers a form that is destroyed without CloseDockForm; the pointer serves only as a key
    // here. The entry by name goes only if its pointer is null, because a new form of the same
    // name may have taken it meanwhile.
    connect(form, &QObject::destroyed, this, [this, name = c.screen, form] {
        tabOpened_.erase(form);
        auto it = tabForms_.find(name);
        if (it != tabForms_.end() && it->second.isNull()) tabForms_.erase(it);
    });
    const int index = pages_->addTab(sheet, form->windowTitle());
    form->show();
    pages_->setCurrentIndex(index);
}

void ScreenRegistry::openModal(const Command& c, const OpenRequest& r)
{
    QWidget* form = factories_.at(c.screen)(r);
    if (!form) return;
    if (form->objectName().isEmpty()) form->setObjectName(c.screen);
    if (auto* dlg = qobject_cast<QDialog*>(form)) {
        dlg->exec();
        // The dialog is freed here, so a screen opened this way must not delete itself on close.
        delete dlg;
        return;
    }
    // A screen made as a plain widget is shown in a dialog of its own.
    QDialog box(mainWindow_);
    box.setWindowTitle(form->windowTitle());
    auto* lay = new QVBoxLayout(&box);
    lay->setContentsMargins(0, 0, 0, 0);
    // The form becomes a child of the box and is destroyed with it at the end of this method.
    form->setParent(&box, Qt::Widget);
    lay->addWidget(form);
    box.exec();
}

QWidget* ScreenRegistry::FindForm(const QString& formName) const
{
    try {
        auto it = tabForms_.find(formName);
        if (it != tabForms_.end() && !it->second.isNull()) return it->second.data();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == formName) return w;
    } catch (...) {
    }
    return nullptr;
}

QWidget* ScreenRegistry::formOfSheet(QWidget* sheet)
{
    return sheet ? sheet->property("Tag").value<QWidget*>() : nullptr;
}

void ScreenRegistry::TabClose()
{
    // The first page, index 0, is never closed; -1 means there is no page at all.
    if (!pages_ || pages_->currentIndex() <= 0) return;
    if (QWidget* form = formOfSheet(pages_->currentWidget())) form->close();
}

void ScreenRegistry::CloseDockForm(QWidget* form)
{
    if (!form || !pages_) return;
    auto* sheet = form->property("Tag").value<QWidget*>();
    const int index = sheet ? pages_->indexOf(sheet) : -1;
    // The page before is chosen first, so that removeTab does not pick the neighbour itself:
    // closing tab 3 leads to tab 2.
    if (index > 0) pages_->setCurrentIndex(index - 1);
    form->hide();
    for (auto it = tabForms_.begin(); it != tabForms_.end(); ++it)
        if (it->second == form) {
            tabForms_.erase(it);
            break;
        }
    // leaveSet() takes a missing entry here as the sign that the form really closed, since the
    // object itself lives a little longer.
    tabOpened_.erase(form);
    if (index > 0) pages_->removeTab(index);
    form->removeEventFilter(this);
    // Freed later because this usually runs inside the form's own close event. The sheet owns the
    // form, so both go together.
    if (sheet) sheet->deleteLater();
    else form->deleteLater();
}

bool ScreenRegistry::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Close && o != closing_) {
        auto* form = qobject_cast<QWidget*>(o);
        bool ours = false;
        for (const auto& [name, w] : tabForms_) ours = ours || w == form;
        if (form && ours) {
            // The form's own close handler decides; when it lets the form
            // close, its tab goes.
            QObject* previous = closing_;
            closing_ = o;
            // Sending the event again passes this filter a second time; closing_ lets it through
            // to the form then. The previous value is put back so that a close started within
            // another close works.
            QCoreApplication::sendEvent(o, e);
            closing_ = previous;
            if (e->isAccepted()) CloseDockForm(form);
            // The form has already had the event, so it must not get it again; close() reads the
            // answer from the accepted flag.
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

bool ScreenRegistry::leaveSet()
{
    remade_.clear();
    stayed_.clear();
    front_ = nullptr;
    frontName_.clear();
    if (!pages_) return true;
    // Guarded pointers, because a question or a close handler may destroy other forms on the way.
    std::vector<QPointer<QWidget>> forms;
    for (int i = 1; i < pages_->count(); ++i)
        if (QWidget* f = formOfSheet(pages_->widget(i))) forms.emplace_back(f);
    for (const QPointer<QWidget>& f : forms) {
        auto* aware = dynamic_cast<SetSwitchAware*>(f.data());
        if (f && aware && !aware->mayCloseForSwitch()) return false;
    }
    QWidget* current = formOfSheet(pages_->currentWidget());
    switching_ = true;
    // Counts forms that have vanished too, so that index keeps matching the tab position from
    // before the switch.
    int index = 0;
    for (const QPointer<QWidget>& f : forms) {
        ++index;
        if (!f) continue;
        auto* aware = dynamic_cast<SetSwitchAware*>(f.data());
        const SetSwitchAware::Follow how = aware ? aware->followSwitch() : SetSwitchAware::Follow::Remake;
        if (how != SetSwitchAware::Follow::Refresh) {
            const auto opened = tabOpened_.find(f.data());
            std::optional<Remade> again;
            // Copied before the close, which erases the entry it comes from.
            if (how == SetSwitchAware::Follow::Remake && opened != tabOpened_.end())
                again = Remade{opened->second.first, opened->second.second, index};
            // Through its own close handler, while its set is still open.
            f->close();
            // A form that refused to close still has its entry and is treated as one that stayed.
            if (!f || tabOpened_.count(f.data()) == 0) {
                if (again) {
                    // Remembered by name, as the screen made anew will be another object.
                    if (f.data() == current) frontName_ = again->command.screen;
                    remade_.push_back(*again);
                }
                continue;
            }
        }
        stayed_.emplace_back(f.data(), index);
        if (f.data() == current) front_ = f.data();
    }
    switching_ = false;
    return true;
}

void ScreenRegistry::enterSet()
{
    const std::vector<Remade> remade = std::move(remade_);
    const std::vector<std::pair<QPointer<QWidget>, int>> stayed = std::move(stayed_);
    remade_.clear();
    stayed_.clear();
    if (!pages_) return;
    // The screens made anew go back to their places among those that stayed
    // (in the order they were in); one the operator of the set has no right
    // to stays closed.
    int placed = 0;
    for (const Remade& r : remade) {
        if (r.command.group && !Rights::held(r.command.group, r.command.pos)) continue;
        // openTab returns nothing, so the page count tells whether a tab was added; the factory
        // may have given no form.
        const int before = pages_->count();
        try {
            openTab(r.command, r.request);
        } catch (const std::exception& e) {
            messages().error(QString::fromUtf8(e.what()));
        }
        if (pages_->count() == before) continue;
        // With A, B, C on tabs 1, 2, 3 and only B staying, A gets 1 + 0 = 1. C then gets 1 + 1,
        // plus 1 for B whose index 2 is below 3, which is 3 again.
        int at = 1 + placed++;
        for (const auto& [f, index] : stayed) at += f && index < r.index ? 1 : 0;
        // openTab adds at the end, so the last tab is the one to move.
        pages_->tabBar()->moveTab(pages_->count() - 1, std::min(at, pages_->count() - 1));
    }
    // Those that stayed read the set again, unless its operator has no
    // right to them: they close.
    for (const auto& [f, index] : stayed) {
        if (!f) continue;
        const auto opened = tabOpened_.find(f.data());
        if (opened != tabOpened_.end()) {
            const Command& c = opened->second.first;
            if (c.group && !Rights::held(c.group, c.pos)) {
                f->close();
                continue;
            }
        }
        try {
            if (auto* aware = dynamic_cast<SetSwitchAware*>(f.data())) aware->setChanged();
        } catch (const std::exception& e) {
            messages().error(QString::fromUtf8(e.what()));
        }
    }
    QWidget* front = front_ ? front_.data() : (frontName_.isEmpty() ? nullptr : FindForm(frontName_));
    if (front)
        if (auto* sheet = front->property("Tag").value<QWidget*>()) pages_->setCurrentWidget(sheet);
    front_ = nullptr;
    frontName_.clear();
}
