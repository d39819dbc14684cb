#pragma once
// The goods categories (Part_Class), read once and found by a goods'
// category code as a join on Child_Num meets them: codes equal without
// regard to latin case, a code's rows in ID order, a null code matching
// none. The categories are few: a goods read joins its category here in
// place of a look-up in the categories' index for every goods.

#include "DbConnection.h"
#include "core/ByteKeys.h"
#include "core/Value.h"

#include <QByteArrayView>
#include <QString>

#include <string>
#include <vector>

class CategoryRows {
public:
    explicit CategoryRows(DbConnection& db)
    {
        std::string folded;
        db.eachRow(QStringLiteral("select Child_Num, NoteName from Part_Class order by ID"), {}, [&](const RowCursor& c) {
            const QByteArrayView code = c.utf8(0);
            if (code.isEmpty() && c.isNull(0)) return;  // joins no goods
            folded.clear();
            appendNocase(folded, code);
            bool added = false;
            const int k = codes_.insert(folded, &added);
            if (added) rowsOf_.emplace_back();
            rowsOf_[size_t(k)].push_back(int(rows_.size()));
            rows_.push_back({c.value(0), c.value(1)});
        });
    }
    // The number of the category code `code` (-1 when no row has it, or
    // for a null).
    int codeOf(QByteArrayView code, bool null) const
    {
        if (null) return -1;
        scratch_.clear();
        appendNocase(scratch_, code);
        return codes_.find(scratch_);
    }
    // The rows of the code numbered `k`, in ID order.
    const std::vector<int>& rowsOf(int k) const { return rowsOf_[size_t(k)]; }
    // The first row of `code` by ID, or -1.
    int find(QByteArrayView code, bool null) const
    {
        const int k = codeOf(code, null);
        return k < 0 ? -1 : rowsOf_[size_t(k)].front();
    }
    // How many rows there are (numbered from 0, in ID order).
    int size() const { return int(rows_.size()); }
    // A row's Child_Num and NoteName cells.
    const Value& code(int r) const { return rows_[size_t(r)].code; }
    const Value& name(int r) const { return rows_[size_t(r)].name; }

private:
    struct Row {
        Value code, name;
    };
    ByteKeys codes_;                        // folded codes, numbered
    std::vector<std::vector<int>> rowsOf_;  // by code number
    std::vector<Row> rows_;
    mutable std::string scratch_;
};
