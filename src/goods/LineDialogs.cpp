/*
 * Keeps the two serial lists behind the quantity dialogs and cuts pasted text into lines for both.
 * SerialPick ticks rows of a given list, with visible_ holding the indexes its filter leaves in
 * rows_; SerialEntry builds its list from single or pasted serials. Both compare serials without
 * regard to case. Methods that can refuse return the message to show, and an empty string means go
 * on.
 */
#include "LineDialogs.h"

#define S(x) QStringLiteral(x)

namespace LineDialogs {

QStringList pasteLines(const QString& text)
{
    if (text.isEmpty()) return {};
    QString t = text;
    // The pair goes first, otherwise each \r\n would become two breaks. "A1\r\nA2\r\n" splits into
    // A1, A2 and an empty tail that is removed, which leaves two lines; blank lines in between
    // stay.
    t.replace(S("\r\n"), S("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n'))) lines.removeLast();
    return lines;
}

QString pasteCounter(const QString& text) { return S("共%1个串号").arg(pasteLines(text).size()); }

void SerialPick::refilter()
{
    visible_.clear();
    for (int i = 0; i < int(rows_.size()); ++i)
        if (filter_.isEmpty() || rows_[size_t(i)].ch.contains(filter_, Qt::CaseInsensitive)) visible_.push_back(i);
}

void SerialPick::tickVisible(bool ticked)
{
    for (int i : visible_) rows_[size_t(i)].xz = ticked;
}

int SerialPick::tickedCount() const
{
    int n = 0;
    for (const auto& r : rows_) n += r.xz ? 1 : 0;
    return n;
}

void SerialPick::applyPrice(Money price)
{
    for (auto& r : rows_) r.dj = price;
}

void SerialPick::quickSelect(const QString& text)
{
    filter_ = text.trimmed();
    refilter();
    // Only a single hit is ticked: the text A1 with A1 and A12 listed leaves two rows and ticks
    // neither. Earlier ticks stay.
    if (!filter_.isEmpty() && visible_.size() == 1) rows_[size_t(visible_.front())].xz = true;
}

QString SerialPick::pasteTick(const QString& text, int* badLine)
{
    if (text.trimmed().isEmpty()) return QString();
    filter_.clear();
    refilter();
    const QStringList lines = pasteLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString serial = lines[i].trimmed();
        bool found = false;
        for (auto& r : rows_) {
            // A blank line between serials counts as not found and ends the search. Rows ticked
            // for earlier lines stay ticked.
            if (!serial.isEmpty() && r.ch.compare(serial, Qt::CaseInsensitive) == 0) {
                r.xz = true;
                found = true;
                break;
            }
        }
        if (!found) {
            if (badLine) *badLine = i;
            return S("串号[") + serial + S("]不存在，请重新输入！");
        }
    }
    return QString();
}

bool SerialEntry::contains(const QString& serial) const
{
    for (const auto& r : rows_)
        if (r.ch.compare(serial, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString SerialEntry::add(const QString& serial, Money price, const QString& colour, const QString& configuration)
{
    const QString ch = serial.trimmed();
    if (ch.isEmpty()) return S("串号不能为空，请重新输入！");
    if (contains(ch)) return S("该串号已经录入过了，请重新输入！");
    rows_.insert(rows_.begin(), EnteredSerial{ch, price, colour, configuration});
    return QString();
}

QString SerialEntry::addBatch(const QString& text, Money price, const QString& colour, const QString& configuration)
{
    const QStringList lines = pasteLines(text);
    if (lines.isEmpty()) return S("请输入要保存的串号！");
    for (const QString& line : lines) {
        const QString ch = line.trimmed();
        if (ch.isEmpty() || contains(ch)) continue;
        // Each serial goes to the top, so A, B, C end up as C, B, A. contains already sees the
        // rows just added, so a serial pasted twice is entered once.
        rows_.insert(rows_.begin(), EnteredSerial{ch, price, colour, configuration});
    }
    return QString();
}

QString SerialEntry::saveRefusal(bool hasSerials) const
{
    return hasSerials && rows_.empty() ? S("请输入要保存的串号！") : QString();
}

QString deleteReasonRefusal(const QString& reason) { return reason.trimmed().isEmpty() ? S("请输入删除原因！") : QString(); }

Money unitPrice(int unitRow, Money retailPrice, int unitConnec)
{
    // With a relation of 10 and a retail price of 2.50, row 1 gives 25.00 and other rows give
    // 2.50.
    return unitRow == 1 ? Money(unitConnec) * retailPrice : retailPrice;
}

}  // namespace LineDialogs
