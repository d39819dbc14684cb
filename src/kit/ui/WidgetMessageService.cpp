/*
 * Shows notices and yes/no questions as modal boxes over the active window. Both kinds are built,
 * widened by fitCaption and then run with exec(), which blocks until the operator answers; the
 * spacer has to be in the layout before that.
 */
#include "WidgetMessageService.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace {
constexpr int kTitleBarRoom = 160;  // the window icon and the title bar's buttons

QMessageBox::Icon boxIcon(MessageService::Icon i)
{
    switch (i) {
    case MessageService::Icon::Information: return QMessageBox::Information;
    case MessageService::Icon::Warning: return QMessageBox::Warning;
    case MessageService::Icon::Error: return QMessageBox::Critical;
    case MessageService::Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::Information;
}

// A short text makes a narrow box whose title bar cuts its caption: the
// box is kept wide enough for the caption and the title bar's buttons.
void fitCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const int wide = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
    // The spacer has width but no height, in a new row across the whole grid: a caption 200 pixels
    // wide keeps the box at least 360 wide.
    grid->addItem(new QSpacerItem(wide, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1, grid->columnCount());
}
}  // namespace

void WidgetMessageService::show(const QString& text, const QString& caption, Icon icon)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    fitCaption(box);
    box.exec();
}

bool WidgetMessageService::ask(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setDefaultButton(QMessageBox::No);
    // Esc and closing the box count as No, so ask() returns true only for a pressed Yes.
    box.setEscapeButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    fitCaption(box);
    return box.exec() == QMessageBox::Yes;
}

void installWidgetMessages()
{
    // Static, so the pointer handed over stays valid after this function returns.
    static WidgetMessageService service;
    setMessageService(&service);
}
