#pragma once
// The record-set file that travels packed in a select's reply: the columns
// (name, declared type, read-only flag when any column has it) and every
// row, values typed. Big-endian integers,
// texts as UTF-8 with a byte count. A column declared MONEY gives Money
// values on loading, whatever number type a value was written as
// (Value::toMoney's rule: an integer is whole units).

#include "core/Value.h"

#include <QByteArray>

namespace RecordSetFile {
QByteArray save(const ResultSet& rs);
// Throws std::runtime_error on a damaged file (every count is checked
// against the bytes that are left before anything is allocated).
ResultSet load(const QByteArray& file);
}  // namespace RecordSetFile
