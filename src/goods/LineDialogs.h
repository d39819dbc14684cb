#pragma once
// The rules of the quantity and serial dialogs, kept apart from their
// widgets: the outbound serial list (tick, quick select, paste), the inbound
// serial entry (one at a time or a pasted batch) and the checks of the small
// dialogs.

#include "Pickers.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace LineDialogs {

// The lines of a paste box: one serial a line; a trailing line break adds
// no line; an empty text has none.
QStringList pasteLines(const QString& text);
// "共" + lines + "个串号".
QString pasteCounter(const QString& text);

// The outbound dialog's serial list (输入数量).
class SerialPick {
public:
    explicit SerialPick(std::vector<Pickers::SerialRow> rows = {}) : rows_(std::move(rows)) { refilter(); }

    const std::vector<Pickers::SerialRow>& rows() const { return rows_; }
    std::vector<Pickers::SerialRow>& rows() { return rows_; }
    // Indexes of the rows the quick-select filter leaves.
    const std::vector<int>& visible() const { return visible_; }
    const QString& filter() const { return filter_; }

    void setTicked(int row, bool ticked) { rows_.at(size_t(row)).xz = ticked; }
    // "全选": every row the filter leaves.
    void tickVisible(bool ticked);
    int tickedCount() const;
    // Leaving the price box: every row takes the price.
    void applyPrice(Money price);

    // Enter in "快速选择串号：": a non-blank text filters to serials containing
    // it and ticks the row when exactly one remains; a blank text removes the
    // filter.
    void quickSelect(const QString& text);

    // "保存(F5)" with the paste box: removes the filter and ticks every pasted
    // serial. Gives "" when every line was found, else the refusal for the
    // first line that was not, with its index in `badLine`.
    QString pasteTick(const QString& text, int* badLine = nullptr);

private:
    void refilter();
    std::vector<Pickers::SerialRow> rows_;
    std::vector<int> visible_;
    QString filter_;
};

// The inbound dialog's serial entry (输入数量 of the purchase side).
struct EnteredSerial {
    QString ch;
    Money dj;
    QString ys, pz;
};
class SerialEntry {
public:
    const std::vector<EnteredSerial>& rows() const { return rows_; }
    // The quantity box while serials are listed.
    int quantity() const { return int(rows_.size()); }
    bool contains(const QString& serial) const;
    // One serial: "" when added (at the top), else the refusal.
    QString add(const QString& serial, Money price, const QString& colour, const QString& configuration);
    // "保存串号": every line not blank and not listed yet, in order. Gives the
    // refusal for an empty paste box, else "".
    QString addBatch(const QString& text, Money price, const QString& colour, const QString& configuration);
    void remove(int row) { rows_.erase(rows_.begin() + row); }
    void clear() { rows_.clear(); }
    // "保存(F5)": refused while the goods have serials and none is listed.
    QString saveRefusal(bool hasSerials) const;

private:
    std::vector<EnteredSerial> rows_;
};

// "删除单据": the reason may not be blank.
QString deleteReasonRefusal(const QString& reason);
// "输入商品数量": the price when a unit row is chosen (row 1 the auxiliary unit).
Money unitPrice(int unitRow, Money retailPrice, int unitConnec);

}  // namespace LineDialogs
