/*
 * Registers the money windows under string keys and lends the document sheets a few dialogs. Each
 * registered factory builds a new window on the data module's connection, with the parent taken
 * from the request. The sheet helpers run a dialog modally on the connection they are given, and
 * connectSheetAdders carries the saved name back into the sheet's own boxes.
 */
#include "MoneyScreens.h"

#include "AccountScreens.h"
#include "CashScreens.h"
#include "ProfitScreens.h"
#include "RecordScreens.h"
#include "StaffScreens.h"
#include "TakingsScreens.h"

#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/SheetFrame.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>

void registerMoneyScreens()
{
    ScreenRegistry& r = screens();
    r.registerScreen(QStringLiteral("F_Set_Personnel"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_Set_Personnel(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_Set_Settlement"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_Set_Settlement(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_Money_Out"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_Money_Out(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_Money_In"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_Money_In(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_Money_Yh"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_Money_Yh(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_Money_Jyqk"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_Money_Jyqk(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_yybb"), [](const OpenRequest& q) -> QWidget* { return new TF_yybb(DM()->ADOConnection1(), q.parent); });
    // The shift from the operator's login to now, for him, queried before it shows.
    r.registerScreen(QStringLiteral("F_jb"), [](const OpenRequest& q) -> QWidget* {
        // The period and the operator go in first because Button1Click runs the query with
        // whatever the controls hold at that moment.
        auto* jb = new TF_jb(DM()->ADOConnection1(), q.parent);
        const QDateTime login = QDateTime::fromString(session().LoginTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // A login time that does not parse in this format leaves the start as the window's
        // constructor set it.
        if (login.isValid()) jb->AdvDateTimePicker1->setDateTime(login);
        jb->AdvDateTimePicker2->setDateTime(QDateTime::currentDateTime());
        const int op = jb->AdvComboBox2->findText(session().UseName);
        // findText gives -1 for an operator who is not in the list; the box then keeps its present
        // choice.
        if (op >= 0) jb->AdvComboBox2->setCurrentIndex(op);
        jb->Button1Click();
        return jb;
    });
}

QString addEmployeeFromSheet(DbConnection& db, QWidget* parent, bool disabledBoxShown)
{
    TF_Set_PersonnelAdd dlg(db, parent);
    // Hidden, so that the save closes the dialog; its remembered state stays.
    dlg.CheckBox3->hide();
    dlg.showBranch(false);
    dlg.CheckBox1->setVisible(disabledBoxShown);
    if (dlg.exec() != QDialog::Accepted) return QString();
    // Read while dlg is still in scope, since its edit box is destroyed together with the dialog.
    return dlg.AdvEdit2->text().trimmed();
}

QString addAccountFromSheet(DbConnection& db, QWidget* parent)
{
    TF_Set_SettlementAdd dlg(db, parent);
    dlg.Mode = 1;
    if (dlg.exec() != QDialog::Accepted) return QString();
    return dlg.savedName();
}

void openItemList(DbConnection& db, const QString& kind, QWidget* parent)
{
    TF_Set_Fy_Sr list(db, kind, parent);
    list.exec();
}

void connectSheetAdders(SheetFrame& sheet, bool disabledBoxShown)
{
    // Takes the name a dialog gave back. An empty one means it was cancelled, so the box keeps its
    // selection; a name already listed is selected without a second entry.
    auto added = [](QComboBox* box, const QString& name) {
        if (name.isEmpty()) return;
        if (box->findText(name) < 0) box->addItem(name);
        SheetFrame::selectText(box, name);
    };
    SheetFrame* f = &sheet;
    // The sheet is the context object, so the connection ends with it. The lambda holds copies of
    // f, added and the flag because it runs long after this function has returned; a captured
    // reference to a local would dangle.
    QObject::connect(f->HandlerAdd, &QPushButton::clicked, f, [f, added, disabledBoxShown] {
        added(f->AdvComboBox2, addEmployeeFromSheet(f->db(), f, disabledBoxShown));
    });
    QObject::connect(f->SettlementAdd, &QPushButton::clicked, f, [f, added] { added(f->AdvComboBox3, addAccountFromSheet(f->db(), f)); });
}
