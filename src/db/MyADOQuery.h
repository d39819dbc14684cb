#pragma once
// The query class every statement of the program is made on.
//
//   q.ResetQuery();
//   q.SQL << "update PartBasic set P_Name=:v0" << "where P_ID=:v1";
//   q.setParam(0, name); q.setParam(1, id);
//   int n = q.ExecQuery();
//
// A select is read whole by OpenQuery; the rows stay available to grids and
// to the cursor (First/Next/Eof, FieldByName) until the next ResetQuery.

#include "DbConnection.h"

#include <QStringList>
#include <functional>
#include <memory>

class TRmoHelper;

class TMyADOQuery {
public:
    explicit TMyADOQuery(DbConnection* connection = nullptr);

    DbConnection* Connection = nullptr;
    bool NetChain = false;               // route through the remote helper (never set by the program)
    TRmoHelper* ADORmoClient = nullptr;  // carried along only
    QStringList SQL;                     // statement text, one entry a line
    int RowsAffected = 0;

    // Closes the query and makes it ready for a new statement.
    void ResetQuery();
    QString text() const { return SQL.size() == 1 ? SQL.front() : SQL.join(QLatin1Char('\n')); }
    void setText(const QString& sql);

    // Parameters in order of first appearance in the text.
    int ParamCount() const;
    QString ParamName(int index) const;
    void setParam(int index, const Value& v);
    void setParam(const QString& name, const Value& v);
    // Assignable reference, like Parameters[i].Value and ParamByName(...).Value.
    Value& Param(int index);
    Value& ParamByName(const QString& name);

    // A master query whose current record supplies the input parameters of
    // the same names (BindMasterParams).
    void setMaster(const TMyADOQuery* master) { master_ = master; }
    void BindMasterParams();

    // Runs a select (or a procedure that returns rows) and keeps the rows.
    void OpenQuery();
    // Runs any other statement; returns and stores the rows affected.
    int ExecQuery();

    // Dataset view of the last result.
    bool Active() const { return active_; }
    int RecordCount() const { return rs_ ? rs_->rowCount() : 0; }
    bool IsEmpty() const { return RecordCount() == 0; }
    bool Eof() const { return !rs_ || row_ >= rs_->rowCount(); }
    bool Bof() const { return row_ <= 0; }
    void First() { row_ = 0; }
    void Next() { if (rs_ && row_ < rs_->rowCount()) ++row_; }
    void Prior() { if (row_ > 0) --row_; }
    void Last() { row_ = rs_ && rs_->rowCount() > 0 ? rs_->rowCount() - 1 : 0; }
    int RecNo() const { return row_; }  // 0-based
    void setRecNo(int r) { row_ = r; }
    int FieldCount() const { return rs_ ? rs_->columnCount() : 0; }
    QString FieldName(int i) const { return rs_ ? rs_->column(i).name : QString(); }
    bool HasField(const QString& name) const { return rs_ && rs_->indexOf(name) >= 0; }
    // Field of the current record; throws std::out_of_range on a missing
    // field or when there is no current record.
    const Value& FieldByName(const QString& name) const;
    const Value& Fields(int i) const;

    // Editing of the current record. Edit() and Append()/Insert() open an
    // edit buffer that FieldByName/Fields read and setFieldValue writes; Post()
    // runs BeforePost and then stores the buffer, Cancel() drops it. Delete()
    // runs BeforeDelete and then removes the current record. An exception from
    // a hook stops the post or delete and reaches the caller with the rows
    // unchanged (the query stays in its edit state after a failed post).
    // Post or cancel before moving the cursor; the buffer stays with the record
    // it was opened on.
    enum class State { Browse, Edit, Insert };
    State state() const { return state_; }
    void Edit();
    void Append();  // a new record after the last one
    void Insert();  // a new record before the current one
    // Throws std::out_of_range on a missing field, std::logic_error when not
    // editing or when the field is read-only.
    void setFieldValue(const QString& name, const Value& v);
    void Post();
    void Cancel();
    void Delete();
    // Fields set since Edit/Append/Insert.
    bool FieldChanged(const QString& name) const;
    QStringList ChangedFields() const;
    // The stored value of the record being edited (the current value otherwise).
    const Value& OldValue(const QString& name) const;
    bool FieldReadOnly(const QString& name) const;
    void setFieldReadOnly(const QString& name, bool readOnly);
    std::function<void(TMyADOQuery&)> BeforePost;
    std::function<void(TMyADOQuery&)> BeforeDelete;
    int Tag = 0;  // free mark for whoever drives the query

    const ResultSetPtr& result() const { return rs_; }
    void setResult(ResultSetPtr rs);  // used by the transaction helper's routes

private:
    void syncParams() const;
    int fieldIndex(const QString& name) const;
    void endEdit();
    DbConnection& conn() const;

    const TMyADOQuery* master_ = nullptr;
    mutable QString parsedText_;
    mutable QStringList paramNames_;
    mutable std::vector<Value> paramValues_;
    ResultSetPtr rs_;
    int row_ = 0;
    bool active_ = false;
    State state_ = State::Browse;
    std::vector<Value> buffer_;    // the record being edited or inserted
    std::vector<bool> changed_;
};
