/*
 * Asks whether the operator holds a right and, when it is missing, blocks on a modal warning until
 * that is closed. A held right returns before any window is built, and a denied one gives false
 * however the dialog ends.
 */
#include "Popedom.h"

#include "session/Rights.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Without a parent the dialog belongs to the active window; CheckPopedom passes none, so the
// warning stands over the screen in use.
TF_Popedom::TF_Popedom(QWidget* parent) : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("F_Popedom"));
    setWindowTitle(QStringLiteral("提示"));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    auto* text = new QLabel(QStringLiteral("您没有权限操作该功能！"), this);
    text->setObjectName(QStringLiteral("Label1"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    row->addWidget(text, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(row);
    lay->addWidget(ok, 0, Qt::AlignHCenter);
}

bool CheckPopedom(int group, int pos)
{
    if (Rights::held(group, pos)) return true;
    TF_Popedom dlg;
    dlg.exec();
    return false;
}
