#pragma once
// What the member screens build alike: their grid columns, a dialog's
// button row, and the settlement-account list remembered per machine with
// its "+" button.

#include "core/IniFile.h"
#include "db/DbConnection.h"
#include "kit/GridModel.h"
#include "kit/ui/GridColumns.h"
#include "kit/ui/Controls.h"
#include "money/Accounts.h"
#include "money/ui/MoneyScreens.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace MemberControls {

using GridColumns::col;
using GridColumns::counted;
using GridColumns::first;
using GridColumns::sum;

// The two buttons at the foot of a dialog, the first saving and the second
// cancelling, right-aligned.
inline QHBoxLayout* buttonRow(QDialog* d, QPushButton* save, QPushButton* cancel, const std::function<void()>& onSave)
{
    QObject::connect(save, &QPushButton::clicked, d, onSave);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(cancel);
    return row;
}

// The account list: every account, the one remembered in SysSetup.ini
// [section] AdvComboBox1 chosen (else the first), every change written back.
inline void fillAccounts(DbConnection& db, QComboBox* box, const QString& section)
{
    box->addItems(Accounts::names(db));
    const int remembered = box->findText(IniFile::sysSetup().ReadString(section, QStringLiteral("AdvComboBox1")));
    box->setCurrentIndex(remembered >= 0 ? remembered : (box->count() ? 0 : -1));
    QObject::connect(box, &QComboBox::currentTextChanged, box, [section](const QString& t) {
        IniFile ini = IniFile::sysSetup();
        ini.WriteString(section, QStringLiteral("AdvComboBox1"), t);
        ini.save();
    });
}

// The "+" beside the account list: the account dialog; what it saved is
// added to the list and chosen.
inline QPushButton* accountAdder(DbConnection& db, QWidget* parent, const char* name, QComboBox* box)
{
    QPushButton* b = makeButton(parent, name, QStringLiteral("+"));
    b->setFixedWidth(28);
    QObject::connect(b, &QPushButton::clicked, parent, [&db, parent, box] {
        const QString n = addAccountFromSheet(db, parent);
        if (n.isEmpty()) return;
        if (box->findText(n) < 0) box->addItem(n);
        box->setCurrentIndex(box->findText(n));
    });
    return b;
}

}  // namespace MemberControls
