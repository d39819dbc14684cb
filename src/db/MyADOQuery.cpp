/*
 * Keeps a statement's text and parameters, runs them through a DbConnection and then serves as
 * cursor and edit buffer over the rows that came back. The parameter list follows the text by way
 * of syncParams, so SQL may be changed freely between calls. Edit, Append and Insert open a buffer
 * and Post stores it into the ResultSet in memory; Post and Delete send no statement themselves,
 * so writing to the database is left to the hooks or the caller. State, cursor and buffer belong
 * together, and endEdit is the one place that leaves an edit.
 */
#include "MyADOQuery.h"

#include "RmoHelper.h"

#include <stdexcept>

namespace {
DbConnection* g_default = nullptr;
}

DbConnection* defaultConnection() { return g_default; }
void setDefaultConnection(DbConnection* c) { g_default = c; }

TMyADOQuery::TMyADOQuery(DbConnection* connection) : Connection(connection) {}

DbConnection& TMyADOQuery::conn() const
{
    // The query's own connection wins over the program's default; with neither, DbError is thrown
    // before anything is run.
    DbConnection* c = Connection ? Connection : g_default;
    if (!c) throw DbError(QStringLiteral("查询没有连接到数据库"));
    return *c;
}

void TMyADOQuery::ResetQuery()
{
    endEdit();
    rs_.reset();
    row_ = 0;
    active_ = false;
}

void TMyADOQuery::setText(const QString& sql)
{
    SQL.clear();
    SQL << sql;
}

void TMyADOQuery::syncParams() const
{
    // Values are carried over by name when the text changes, new names start as an empty Value.
    // Going from ":a, :b" to ":b, :c" moves the value of b from index 1 to index 0 and drops a.
    const QString t = text();
    if (t == parsedText_) return;
    const QStringList names = parseParamNames(t);
    std::vector<Value> values(size_t(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        for (int j = 0; j < paramNames_.size(); ++j) {
            if (paramNames_[j].compare(names[i], Qt::CaseInsensitive) == 0) {
                values[size_t(i)] = paramValues_[size_t(j)];
                break;
            }
        }
    }
    parsedText_ = t;
    paramNames_ = names;
    paramValues_ = std::move(values);
}

int TMyADOQuery::ParamCount() const
{
    syncParams();
    return int(paramNames_.size());
}

QString TMyADOQuery::ParamName(int index) const
{
    syncParams();
    return paramNames_.value(index);
}

// The reference points into paramValues_, which a change of the text replaces, so it must not be
// kept across one.
Value& TMyADOQuery::Param(int index)
{
    syncParams();
    if (index < 0 || index >= paramNames_.size())
        throw std::out_of_range(QStringLiteral("参数 %1 不存在").arg(index).toStdString());
    return paramValues_[size_t(index)];
}

Value& TMyADOQuery::ParamByName(const QString& name)
{
    syncParams();
    for (int i = 0; i < paramNames_.size(); ++i)
        if (paramNames_[i].compare(name, Qt::CaseInsensitive) == 0) return paramValues_[size_t(i)];
    throw std::out_of_range(("参数 " + name + " 不存在").toStdString());
}

void TMyADOQuery::setParam(int index, const Value& v) { Param(index) = v; }
void TMyADOQuery::setParam(const QString& name, const Value& v) { ParamByName(name) = v; }

void TMyADOQuery::BindMasterParams()
{
    // Without a current master record the parameters keep the values they have. Otherwise the
    // master's field overrides a value set by hand under the same name.
    if (!master_ || !master_->rs_ || master_->Eof()) return;
    syncParams();
    for (int i = 0; i < paramNames_.size(); ++i) {
        if (master_->HasField(paramNames_[i])) paramValues_[size_t(i)] = master_->FieldByName(paramNames_[i]);
    }
}

void TMyADOQuery::OpenQuery()
{
    if (NetChain) {
        RmoHelper()->Open(*this, QString());
        return;
    }
    syncParams();
    BindMasterParams();
    // Runs before the old state is touched: when the statement throws, the former rows, the cursor
    // and an open edit are all still there.
    DbOutcome out = conn().run(parsedText_, paramValues_);
    endEdit();
    rs_ = std::make_shared<ResultSet>(std::move(out.rows));
    row_ = 0;
    active_ = true;
}

int TMyADOQuery::ExecQuery()
{
    if (NetChain) {
        RmoHelper()->Exec(*this);
        RowsAffected = 0;
        return 0;
    }
    syncParams();
    BindMasterParams();
    DbOutcome out = conn().run(parsedText_, paramValues_);
    endEdit();
    rs_.reset();
    row_ = 0;
    active_ = false;
    RowsAffected = out.rowsAffected;
    return RowsAffected;
}

void TMyADOQuery::setResult(ResultSetPtr rs)
{
    endEdit();
    rs_ = std::move(rs);
    row_ = 0;
    active_ = rs_ != nullptr;
}

const Value& TMyADOQuery::FieldByName(const QString& name) const
{
    if (!rs_) throw std::out_of_range(("数据集没有打开: " + name).toStdString());
    // While editing, the buffer is read without asking Eof, because after Append the cursor stands
    // one past the last stored row.
    if (state_ != State::Browse) return buffer_.at(size_t(fieldIndex(name)));
    if (Eof()) throw std::out_of_range(("没有当前记录: " + name).toStdString());
    return rs_->at(row_, name);
}

const Value& TMyADOQuery::Fields(int i) const
{
    if (state_ != State::Browse) return buffer_.at(size_t(i));
    if (!rs_ || Eof()) throw std::out_of_range("没有当前记录");
    return rs_->at(row_, i);
}

int TMyADOQuery::fieldIndex(const QString& name) const
{
    const int c = rs_ ? rs_->indexOf(name) : -1;
    if (c < 0) throw std::out_of_range(("字段不存在: " + name).toStdString());
    return c;
}

void TMyADOQuery::endEdit()
{
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
}

void TMyADOQuery::Edit()
{
    if (state_ != State::Browse) return;
    if (!rs_) throw std::logic_error("数据集没有打开");
    // An empty result has no record to edit, so editing it starts a new one.
    if (rs_->isEmpty()) {
        Append();
        return;
    }
    if (Eof()) throw std::out_of_range("没有当前记录");
    buffer_ = rs_->row(row_);
    changed_.assign(buffer_.size(), false);
    state_ = State::Edit;
}

void TMyADOQuery::Append()
{
    if (!rs_) throw std::logic_error("数据集没有打开");
    // A pending edit is stored first; if its BeforePost throws, the new record is not begun.
    Post();
    row_ = rs_->rowCount();
    buffer_.assign(size_t(rs_->columnCount()), Value());
    changed_.assign(buffer_.size(), false);
    state_ = State::Insert;
}

void TMyADOQuery::Insert()
{
    if (!rs_) throw std::logic_error("数据集没有打开");
    Post();
    // setRecNo accepts any number, so the place of insertion is brought into 0 to rowCount here.
    row_ = qBound(0, row_, rs_->rowCount());
    buffer_.assign(size_t(rs_->columnCount()), Value());
    changed_.assign(buffer_.size(), false);
    state_ = State::Insert;
}

void TMyADOQuery::setFieldValue(const QString& name, const Value& v)
{
    const int c = fieldIndex(name);
    if (state_ == State::Browse) throw std::logic_error(("数据集不在编辑状态: " + name).toStdString());
    if (rs_->column(c).readOnly) throw std::logic_error(("字段不能修改: " + name).toStdString());
    buffer_[size_t(c)] = v;
    changed_[size_t(c)] = true;
}

void TMyADOQuery::Post()
{
    if (state_ == State::Browse) return;
    // The state is still Edit or Insert here, so the hook can read and set fields of the buffer.
    // For the same reason it must not call Post, which would run the hook again.
    if (BeforePost) BeforePost(*this);
    if (state_ == State::Edit) rs_->row(row_) = buffer_;
    else if (state_ == State::Insert) rs_->insertRow(row_, buffer_);
    endEdit();
}

void TMyADOQuery::Cancel()
{
    // A cancelled Append leaves the cursor past the end; with 3 rows it goes from 3 back to 2,
    // with none to 0.
    if (state_ == State::Insert && rs_ && row_ >= rs_->rowCount()) row_ = qMax(0, rs_->rowCount() - 1);
    endEdit();
}

void TMyADOQuery::Delete()
{
    if (!rs_) throw std::logic_error("数据集没有打开");
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    endEdit();  // an unposted edit of the record is dropped with it
    if (Eof()) throw std::out_of_range("没有当前记录");
    if (BeforeDelete) BeforeDelete(*this);
    rs_->removeRow(row_);
    // Removing the last of 3 rows leaves the cursor at 2 with 2 rows, so it steps back to 1.
    // Otherwise the following record moves up under it.
    if (row_ >= rs_->rowCount() && row_ > 0) row_ = rs_->rowCount() - 1;
}

bool TMyADOQuery::FieldChanged(const QString& name) const
{
    const int c = fieldIndex(name);
    // changed_ is empty while browsing, so the state has to be asked before the element.
    return state_ != State::Browse && changed_[size_t(c)];
}

QStringList TMyADOQuery::ChangedFields() const
{
    QStringList out;
    for (size_t i = 0; i < changed_.size(); ++i)
        if (changed_[i]) out << rs_->column(int(i)).name;
    return out;
}

const Value& TMyADOQuery::OldValue(const QString& name) const
{
    if (state_ == State::Edit) return rs_->at(row_, fieldIndex(name));
    return FieldByName(name);
}

bool TMyADOQuery::FieldReadOnly(const QString& name) const { return rs_->column(fieldIndex(name)).readOnly; }

void TMyADOQuery::setFieldReadOnly(const QString& name, bool readOnly) { rs_->setReadOnly(fieldIndex(name), readOnly); }
