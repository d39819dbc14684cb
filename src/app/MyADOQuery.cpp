/*
 * Runs SQL with named parameters and keeps the resulting rows together with a cursor. The
 * parameter list follows the SQL text lazily: it is parsed again on the next use after the text
 * has changed. Opening and executing then lay the master query's current values over it before the
 * run, unless NetChain hands the work to RmoHelper.
 */
#include "MyADOQuery.h"

#include "RmoHelper.h"

#include <stdexcept>

namespace {
// Used by queries that have no connection of their own. It is not owned here, so it must outlive
// its use by them.
DbConnection* g_default = nullptr;
}

DbConnection* defaultConnection() { return g_default; }
void setDefaultConnection(DbConnection* c) { g_default = c; }

TMyADOQuery::TMyADOQuery(DbConnection* connection) : Connection(connection) {}

DbConnection& TMyADOQuery::conn() const
{
    DbConnection* c = Connection ? Connection : g_default;
    if (!c) throw DbError(QStringLiteral("查询没有连接到数据库"));
    return *c;
}

void TMyADOQuery::ResetQuery()
{
    rs_.reset();
    row_ = 0;
    active_ = false;
}

void TMyADOQuery::setText(const QString& sql)
{
    SQL.clear();
    SQL << sql;
}

// Values survive a change of text by name, ignoring case. Going from parameters a and b to B and c
// keeps b's value for B and gives c a default Value.
void TMyADOQuery::syncParams() const
{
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

// The reference points into paramValues_, so it must not be kept across a change of the SQL text.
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

// Master fields win over values set by hand. If the master is missing, closed or at its end, the
// present values stay.
void TMyADOQuery::BindMasterParams()
{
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
    DbOutcome out = conn().run(parsedText_, paramValues_);
    // Stored only after run has returned, so an exception leaves the previous rows in place.
    rs_ = std::make_shared<ResultSet>(std::move(out.rows));
    row_ = 0;
    active_ = true;
}

int TMyADOQuery::ExecQuery()
{
    if (NetChain) {
        RmoHelper()->Exec(*this);
        // No count is taken from the helper, so 0 here does not mean that no row was changed.
        RowsAffected = 0;
        return 0;
    }
    syncParams();
    BindMasterParams();
    DbOutcome out = conn().run(parsedText_, paramValues_);
    rs_.reset();
    row_ = 0;
    active_ = false;
    RowsAffected = out.rowsAffected;
    return RowsAffected;
}

void TMyADOQuery::setResult(ResultSetPtr rs)
{
    rs_ = std::move(rs);
    row_ = 0;
    active_ = rs_ != nullptr;
}

const Value& TMyADOQuery::FieldByName(const QString& name) const
{
    if (!rs_) throw std::out_of_range(("数据集没有打开: " + name).toStdString());
    if (Eof()) throw std::out_of_range(("没有当前记录: " + name).toStdString());
    return rs_->at(row_, name);
}

const Value& TMyADOQuery::Fields(int i) const
{
    if (!rs_ || Eof()) throw std::out_of_range("没有当前记录");
    return rs_->at(row_, i);
}
