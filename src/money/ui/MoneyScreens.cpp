#include "MoneyScreens.h"

#include "AccountScreens.h"
#include "StaffScreens.h"

#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/SheetFrame.h"
#include "session/DataModule.h"

#include <QCheckBox>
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
}

QString addEmployeeFromSheet(DbConnection& db, QWidget* parent, bool disabledBoxShown)
{
    TF_Set_PersonnelAdd dlg(db, parent);
    // Hidden, so that the save closes the dialog; its remembered state stays.
    dlg.CheckBox3->hide();
    dlg.showBranch(false);
    dlg.CheckBox1->setVisible(disabledBoxShown);
    if (dlg.exec() != QDialog::Accepted) return QString();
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
    auto added = [](QComboBox* box, const QString& name) {
        if (name.isEmpty()) return;
        if (box->findText(name) < 0) box->addItem(name);
        SheetFrame::selectText(box, name);
    };
    SheetFrame* f = &sheet;
    QObject::connect(f->HandlerAdd, &QPushButton::clicked, f, [f, added, disabledBoxShown] {
        added(f->AdvComboBox2, addEmployeeFromSheet(f->db(), f, disabledBoxShown));
    });
    QObject::connect(f->SettlementAdd, &QPushButton::clicked, f, [f, added] { added(f->AdvComboBox3, addAccountFromSheet(f->db(), f)); });
}
