#pragma once
// The POS price promotions: the goods list with their price settings
// (Part_Money), the final prices they give each kind of customer, the price
// change of one goods (with its grade discounts, Member_dzl) and of many at
// once, the buy-N-get-gifts schemes (cxfa, cxfamx) and the change log
// (Part_Money_mx). This program only keeps and explains these settings; the
// POS front end applies them at the till.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace Promotions {

using Posting::PostResult;

// The right of the promotion screen (U_Sale).
constexpr int kRight = 20;

// Period of a special price (Part_Money.rq_zt).
enum Period { SpecialAlways = 0, SpecialDates = 1, SpecialWeekdays = 2 };
// Member discount mode (Part_Money.zsz_zt).
enum Mode { LowestRate = 0, DiscountOnDiscount = 1 };

// Seven ticks, Sunday first, as the weekday mask "1000001".
using Week = std::array<bool, 7>;
QString weekMask(const Week& sundayFirst);
Week weekOf(const QString& mask);

// A typed rate: empty or above 1 becomes 1.
Money capRate(const QString& typed);

// The goods list: usable goods with their price settings (the defaults
// where a goods has no Part_Money row), of the categories of `codeList`
// ("'a','b'", empty for all) and whose number, name, short name, model,
// brand or style number contains `text`.
ResultSet goods(DbConnection& db, const QString& codeList, const QString& text);

// The price settings of one goods as the rules read them.
struct Setting {
    Money retail, member, dzl = Money(1), tjje, hytjje;
    bool sptj = false;
    int zsz = LowestRate;
};
struct Final {
    Money rate, price;
};
Final nonMemberFinal(const Setting& s);
// A member of a grade with discount `gradeDzl`; `goodsGradeDzl` the grade's
// own discount for this goods (Member_dzl) when it has one.
Final memberFinal(const Setting& s, Money gradeDzl, std::optional<Money> goodsGradeDzl);

// One line of the preview: "非会员" first, then one per member grade.
struct PreviewRow {
    QString kind, name;
    Money retail, member, dzl;
    QString gradeDzl;      // "1.000" for non-members
    QString mode;          // "无" for non-members
    QString goodsGradeDzl;  // the grade's rate for this goods, or "无"
    bool sptj = false;
    Money tjje, hytjje;
    Final final;
};
std::vector<PreviewRow> preview(DbConnection& db, const QString& goodsId);

// The price change of one goods.
struct PriceInput {
    QString goods, category;  // P_ID, P_Specifications
    Money retail, member, dzl = Money(1), tjje, hytjje;
    bool sptj = false;
    int period = SpecialAlways;
    QDate from, to;
    Week week{};
    int mode = LowestRate;
    bool categoryDiscount = false;  // the retail discount for every goods of the category
    bool gradesOn = false;          // "启用会员等级分类优惠方案"
    bool categoryGrades = false;    // the grade discounts for every goods of the category
    struct Grade {
        QString name;
        Money dzl;
    };
    std::vector<Grade> grades;
    // The texts as the boxes show them, for the change log.
    QString retailText, memberText, dzlText, tjjeText, hytjjeText;
};
// "" when it may be saved, else the refusal ("系统信息").
QString checkPrice(const PriceInput& p);
QString priceLogText(const PriceInput& p);
PostResult savePrice(DbConnection& db, const PriceInput& p, const QString& operatorName, const QString& chainId,
                     const QDateTime& now);

// The bulk change: rates over the retail prices.
struct BulkInput {
    Money dzl = Money(1), tj = Money(1), hytj = Money(1);
    bool sptj = false;
    int period = SpecialAlways;
    QDate from, to;
    Week week{};
    QString dzlText, tjText, hytjText;
};
QString checkBulk(const BulkInput& b);
QString bulkLogText(const BulkInput& b);
PostResult saveBulk(DbConnection& db, const QStringList& goodsIds, const BulkInput& b, const QString& operatorName,
                    const QString& chainId, const QDateTime& now);

// Buy-N-get-gifts schemes.
struct Gift {
    QString goods;
    Money zssl;
    QString bz;
};
struct SchemeInput {
    QString id;  // empty: a new scheme
    QString goods;
    Money xssl = Money(1);
    bool period = false;
    QDate from, to;
    bool enabled = true;
    QString bz;
    std::vector<Gift> gifts;
};
// "买2送1.5".
QString offerText(Money buy, const std::vector<Gift>& gifts);
// The refusal of the save, with the box it points at.
enum class SchemeField { None, Goods, Quantity, Gifts };
struct SchemeCheck {
    QString text;
    SchemeField field = SchemeField::None;
};
SchemeCheck checkScheme(const SchemeInput& s);
// Saves the scheme and its gift lines in one unit of work; r.number is its
// number.
PostResult saveScheme(DbConnection& db, const SchemeInput& s, const QString& operatorName, const QDateTime& now);
PostResult deleteScheme(DbConnection& db, const QString& id, const QString& operatorName);
PostResult setEnabled(DbConnection& db, const QString& id, bool enabled, const QString& operatorName);
// Schemes with their goods, enabled ones only unless `disabledToo`.
ResultSet schemes(DbConnection& db, const QString& text, bool disabledToo);
ResultSet scheme(DbConnection& db, const QString& id);
ResultSet gifts(DbConnection& db, const QString& schemeId);
// Usable goods for the goods boxes of the scheme dialog.
ResultSet pickGoods(DbConnection& db, const QString& text);

// The change log of a period.
ResultSet changeLog(DbConnection& db, const QDate& from, const QDate& to, const QString& text);

}  // namespace Promotions
