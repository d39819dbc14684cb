/*
 * Turns the rows of an opened worksheet into new members. A map gives each field its sheet column,
 * by title through autoMap or as the caller sets it; run() then reads row by row, converts the
 * texts and passes each member to Members::saveMember. check() should pass before run(), because
 * without a mapped number the first row already ends the import.
 */
#include "MemberImport.h"

#include "members/Members.h"

#include <algorithm>

namespace MemberImport {

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

// A number cell as the import takes it: 0 when it does not read as one.
Money number(const QString& text, bool* given = nullptr)
{
    Money v;
    const bool ok = !text.trimmed().isEmpty() && Money::tryParse(text, v, false);
    if (given) *given = ok;
    return ok ? v : Money();
}
}  // namespace

const QStringList& fieldCaptions()
{
    // The order must match enum Field: autoMap copies the columns by position, so a moved caption
    // would fill another field.
    static const QStringList c{S("会员编号"), S("会员姓名"), S("会员类型"), S("会员积分"), S("卡内金额"), S("累计消费"), S("加入日期"),
                               S("性别"),     S("会员生日"), S("到期日期"), S("联系电话"), S("证件号码"), S("联系地址"), S("备注")};
    return c;
}

SheetImport::Workbook open(const QString& path) { return SheetImport::open(path, fieldCaptions()); }

ColMap autoMap(const QStringList& titles)
{
    ColMap map{};
    const std::vector<int> m = SheetImport::mapByTitle(titles, fieldCaptions());
    // std::copy checks no bounds, so the mapping may hold at most kFields entries.
    std::copy(m.begin(), m.end(), map.begin());
    return map;
}

QString check(const ColMap& map) { return map[Id] <= 0 ? S("请选会员编号对应字段！") : QString(); }

QDate cellDate(const QString& text, const QDate& today)
{
    const QString t = text.trimmed().left(10);
    for (const char* f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
        const QDate d = QDate::fromString(t, S(f));
        if (d.isValid()) return d;
    }
    for (const char* f : {"M-d", "M/d", "M.d"}) {
        // The year is put in front before parsing: "5-20" with today in 2025 is read as
        // "2025-5-20".
        const QDate d = QDate::fromString(QString::number(today.year()) + QLatin1Char('-') + t, S("yyyy-") + S(f));
        if (d.isValid()) return d;
    }
    return {};
}

Outcome run(DbConnection& db, const SheetImport::Workbook& book, const ColMap& map, const QString& useName, const QString& chainId,
            const QDateTime& now)
{
    Outcome out;
    out.lines << S("开始导入数据");
    // With nothing received, saveMember books the whole balance as bonus. The account must still
    // exist in Settlement, or rows with a balance are refused.
    const Members::JoiningFee fee{Money(), S("现金"), S("导入会员时交费"), S("导入会员时增加积分")};
    for (int r = book.titleRow + 1; r < book.sheet.rowCount() && r < SheetImport::kLastRow; ++r) {
        // The map counts columns from 1 and the sheet from 0, so a mapped 3 reads index 2; an
        // unmapped field reads as empty text.
        auto text = [&](Field f) { return map[f] > 0 ? book.sheet.cell(r, map[f] - 1) : QString(); };
        Members::MemberInput m;
        m.imported = true;
        m.id = text(Id).trimmed();
        if (m.id.isEmpty()) break;
        m.name = text(Name);
        m.type = text(Type);
        m.sex = text(Sex);
        m.tel = text(Tel);
        m.credentials = text(Credentials);
        m.address = text(Address);
        m.note = text(Note);
        m.points = number(text(Points)).roundToUnits();
        m.money = number(text(Money_));
        m.consume = number(text(Consume));
        m.joined = cellDate(text(Joined), now.date());
        m.expiry = cellDate(text(Expiry), now.date());
        const QDate birthday = cellDate(text(Birthday), now.date());
        // Only month and day are kept; an unreadable birthday does not stop the row.
        if (birthday.isValid()) {
            m.birthMonth = birthday.month();
            m.birthDay = birthday.day();
        }
        // A number already in use comes back as a refusal, is counted as failed, and the loop goes
        // on.
        const Members::PostResult saved = Members::saveMember(db, m, true, fee, useName, chainId, now);
        if (saved.posted) {
            out.lines << S("导入会员：") + m.name + S("成功");
            ++out.imported;
        } else {
            out.lines << S("导入会员：") + m.name + S("失败，失败原因：") + (saved.refusal.isEmpty() ? saved.error : saved.refusal);
            ++out.failed;
        }
    }
    out.lines << S("导入会员完成；导入成功%1个，导入失败%2个").arg(out.imported).arg(out.failed);
    out.useLog = S("导入会员；导入成功%1个，导入失败%2个").arg(out.imported).arg(out.failed);
    SheetImport::writeUseLog(db, useName, out.useLog);
    return out;
}

}  // namespace MemberImport
