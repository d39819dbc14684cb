#pragma once
// Split (商品拆分, "CF" numbers): a quantity of one whole item leaves a
// warehouse (kind 11, "拆分减少") and its parts enter another (kind 12,
// "拆分增加", each a batch). Bundle (捆绑商品, "KB" numbers): components leave
// a warehouse (kind 14, "捆绑减少") and a quantity of the product enters
// another (kind 13, "捆绑增加", no batch). Each line's coefficient is how
// many parts one whole item gives, or how many of a component one product
// takes; the moved quantity is coefficient x quantity. No cost is
// apportioned: what leaves goes at its own average cost, what enters at the
// average cost it has in the receiving warehouse, or at a cost asked before
// the posting when it has no stock row there (once per goods).
//
// A recipe (CfKb, ZT 1 split, 2 bundle) keeps the lines of a whole item or
// product for the next time.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QString>
#include <vector>

namespace SplitBundle {

enum class Kind { Split, Bundle };

struct Line {
    QString goods;
    Money coefficient;
    Money price;  // the line's DJ (bundle: T_DJ of its movement)
};

struct Document {
    Kind kind = Kind::Split;
    QString id;             // "CF..." / "KB..."
    QDate date;
    QString time;           // "hh:mm:ss"; empty: the time of posting
    QString goods;          // the whole item (split) or the product (bundle)
    Money quantity = Money(1);
    QString fromWarehouse;  // split: 拆分仓库 (the whole item leaves); bundle: 捆绑仓库 (components leave)
    QString toWarehouse;    // split: 存放仓库 (the parts enter); bundle: 存放仓库 (the product enters)
    std::vector<Line> lines;
    bool saveRecipe = false;  // 自动保存拆分关系和拆分系数 / 自动保存捆绑关系和捆绑系数
    QString operatorName, chainId;
};

struct Settings {
    bool Fkc = false;  // stock may go out at zero
};

QString nextNumber(DbConnection& db, Kind kind, const QDate& date, const QString& operatorCode, const QString& operatorName);

// The goods a screen may choose: p_SelectCFsp (warehouse, text), the goods
// not disabled, with their stock there when they have a stock row.
ResultSet searchGoods(DbConnection& db, const QString& warehouse, const QString& text);

// The recipe's lines (price 0), in the order they were saved.
std::vector<Line> recipe(DbConnection& db, Kind kind, const QString& goods);

// The checks (header, quantity and coefficients above 0, a line equal to
// the whole item or product, stock when Fkc is off, serials in stock that
// the posting would leave without stock) and the manual costs to ask.
Posting::Preparation prepare(DbConnection& db, const Document& d, const Settings& s);
// The checks again and one unit of work; the recipe is replaced after it
// when asked.
Posting::PostResult post(DbConnection& db, const Document& d, const Settings& s, const Posting::Answers& answers = {});

}  // namespace SplitBundle
