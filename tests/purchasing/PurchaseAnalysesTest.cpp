// The purchase analyses over small fixtures, on both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "core/Periods.h"
#include "purchasing/PurchaseAnalyses.h"
#include "purchasing/SupplierPayment.h"

#include <algorithm>

using namespace PurchaseAnalyses;

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

class PurchaseAnalysesTest : public ProcOnEngines {
protected:
    void bought(const QString& id, const char* supplier, std::vector<ShopHistory::Line> lines, const QString& when = QString())
    {
        auto d = doc(id);
        if (!when.isEmpty()) d.dateTime = when;
        d.partnerId = QStringLiteral("0000%1").arg(QLatin1String(supplier));
        d.partnerName = QStringLiteral("供货商%1").arg(QLatin1String(supplier));
        d.lines = std::move(lines);
        ShopHistory::postPurchase(*db, d);
    }
    // A purchase return line as its posting stores it: quantity negative,
    // the serial's purchase batch emptied.
    void returned(const QString& id, const char* goods, const char* qty, const char* price, const char* serial = "",
                  const QString& when = QStringLiteral("2024-03-05 11:00:00"))
    {
        if (*serial)
            db->execute("update StockChange set T_SL = 0 where ch = :v0", {serial});
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,T_P_Unit,T_SL,dzl,ch)"
                    " values(:v0,3,'采购退货',:v1,:v2,:v3,:v2,:v4,'admin','仓库1','供货商1','00001','个',:v5,:v6,:v7)",
                    {id, goods, m(price), -m(qty), when, *serial ? Money(1) : Money(), Money(1), serial});
    }
    Filter period() const
    {
        Filter f;
        f.from = QDate(2024, 3, 1);
        f.to = QDate(2024, 3, 31);
        return f;
    }
};

TEST_P(PurchaseAnalysesTest, SummaryOfTenBoughtAndTwoReturned)
{
    bought("RK1", "1", {line("P000001", "10", "100")});
    returned("CT1", "P000001", "2", "90");
    const ResultSet g = summaryByGoods(*db, period());
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.at(0, "jhsl").toMoney(), m("10"));
    EXPECT_EQ(g.at(0, "thsl").toMoney(), m("2"));
    EXPECT_EQ(g.at(0, "zsl").toMoney(), m("8"));
    EXPECT_EQ(g.at(0, "dj").toMoney(), m("100"));
    EXPECT_EQ(g.at(0, "zje").toMoney(), m("800"));
    const ResultSet c = summaryByCategory(*db, period());
    ASSERT_EQ(c.rowCount(), 1);
    EXPECT_EQ(c.at(0, "jhje").toMoney(), m("1000"));
    EXPECT_EQ(c.at(0, "thje").toMoney(), m("180"));
    EXPECT_EQ(c.at(0, "zje").toMoney(), m("820"));
    const ResultSet s = summaryBySupplier(*db, period());
    ASSERT_EQ(s.rowCount(), 1);
    EXPECT_EQ(s.at(0, "zje").toMoney(), m("820"));
    EXPECT_EQ(summaryLines(*db, period(), 2, "00001").rowCount(), 2);
    EXPECT_EQ(summaryLines(*db, period(), 1, c.at(0, "lxid").toString()).rowCount(), 2);
    // Returns only.
    auto f = period();
    f.kind = 3;
    const ResultSet r = summaryByCategory(*db, f);
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.at(0, "jhje").toMoney(), Money());
    EXPECT_EQ(r.at(0, "zje").toMoney(), m("-180"));
}

TEST_P(PurchaseAnalysesTest, FiltersAreBoundWholeAndEscaped)
{
    bought("RK1", "1", {line("P000001", "10", "100"), line("P000002", "1", "5")});
    struct Case {
        const char* what;
        QStringList categories;
        QString supplier, text;
        int rows;
    } cases[] = {
        {"no filter", {}, {}, {}, 2},
        {"one category of the list", {QStringLiteral("00000003"), QStringLiteral("00000009")}, {}, {}, 1},
        {"a category with no goods", {QStringLiteral("00000009")}, {}, {}, 0},
        {"a quote in an id stays a value", {QStringLiteral("00000003') or ('1'='1")}, {}, {}, 0},
        {"whole supplier name", {}, QStringLiteral("供货商1"), {}, 2},
        {"part of a supplier name", {}, QStringLiteral("供货商"), {}, 0},
        {"contains", {}, {}, QStringLiteral("000001"), 1},
        {"a typed % is a percent sign", {}, {}, QStringLiteral("%"), 0},
        {"a typed _ is an underscore", {}, {}, QStringLiteral("P_0"), 0},
    };
    for (const Case& c : cases) {
        auto f = period();
        f.categories = c.categories;
        f.supplier = c.supplier;
        f.text = c.text;
        // One goods a line and a category here: every view keeps as many.
        EXPECT_EQ(summaryByGoods(*db, f).rowCount(), c.rows) << c.what;
        EXPECT_EQ(summaryByCategory(*db, f).rowCount(), c.rows) << c.what;
        EXPECT_EQ(summaryBySupplier(*db, f).rowCount(), std::min(c.rows, 1)) << c.what;
        // The price analysis has no supplier filter.
        EXPECT_EQ(priceLines(*db, f).rowCount(), c.supplier.isEmpty() ? c.rows : 2) << c.what;
        EXPECT_EQ(monthly(*db, f, 2024).rowCount(), c.rows) << c.what;
    }
    // The goods' own columns reach every view, filtered or not.
    const ResultSet lines = priceLines(*db, period());
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_FALSE(lines.at(0, "P_Name").toString().isEmpty());
    const ResultSet months = monthly(*db, period(), 2024);
    ASSERT_EQ(months.rowCount(), 2);
    EXPECT_EQ(months.at(0, "spmc").toString(), lines.at(0, "P_Name").toString());
    EXPECT_EQ(months.at(0, "dw").toString(), db->scalar("select P_Unit from PartBasic where P_ID = 'P000001'").toString());
    // The period takes the whole last day and nothing after it.
    auto f = period();
    f.from = f.to = QDate(2024, 3, 5);
    EXPECT_EQ(summaryByGoods(*db, f).rowCount(), 2);
    f.from = f.to = QDate(2024, 3, 4);
    EXPECT_EQ(summaryByGoods(*db, f).rowCount(), 0);
}

TEST_P(PurchaseAnalysesTest, PriceTrendPlotsTheLineAmount)
{
    bought("RK1", "1", {line("P000001", "5", "200")});
    returned("CT1", "P000001", "1", "200");
    auto f = period();
    f.text = QStringLiteral("RK1");
    const ResultSet rows = priceLines(*db, f);
    ASSERT_EQ(rows.rowCount(), 1);  // returns never show
    const auto points = trend(rows, "P000001");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].value, m("1000"));
    EXPECT_EQ(points[0].label, QStringLiteral("2024-03-05"));
}

TEST_P(PurchaseAnalysesTest, MonthlyCountsTheYearByMonth)
{
    bought("RK1", "1", {line("P000001", "10", "50")}, QStringLiteral("2024-01-10 09:00:00"));
    returned("CT1", "P000001", "2", "50", "", QStringLiteral("2024-01-20 09:00:00"));
    bought("RK2", "1", {line("P000001", "3", "50")}, QStringLiteral("2024-03-10 09:00:00"));
    bought("RK0", "1", {line("P000001", "7", "50")}, QStringLiteral("2023-12-31 23:59:59"));
    const ResultSet r = monthly(*db, {}, 2024);
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.at(0, "sl1").toMoney(), m("8"));
    EXPECT_EQ(r.at(0, "je1").toMoney(), m("400"));
    EXPECT_EQ(r.at(0, "sl3").toMoney(), m("3"));
    EXPECT_EQ(r.at(0, "zsl").toMoney(), m("11"));
    EXPECT_EQ(r.at(0, "zje").toMoney(), m("550"));
    const auto pts = monthPoints(r, 0, false);
    ASSERT_EQ(pts.size(), 12u);
    EXPECT_EQ(pts[0].label, QStringLiteral("一月"));
    EXPECT_EQ(pts[11].value, Money());
    Filter blank;
    blank.supplier = QStringLiteral(" ");
    EXPECT_TRUE(monthly(*db, blank, 2024).isEmpty());
}

// A month's lines whose dates are written two ways (with dashes and with
// slashes) fall in one month: the month shows them all, as the total does.
TEST_P(PurchaseAnalysesTest, MonthlyAddsUpAMonthWrittenTwoWays)
{
    const std::vector<std::pair<const char*, const char*>> lines{{"2024-06-10 09:00:00", "2"}, {"2024/06/15 10:00:00", "3"}};
    for (size_t i = 0; i < lines.size(); ++i)
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,DW_Name,DW_ID,T_P_Unit,dzl)"
                    " values(:v0,2,'采购进货','P000001',:v1,:v2,:v3,'供货商1','00001','个',:v4)",
                    {QStringLiteral("RK%1").arg(i), m("10"), m(lines[i].second), QString::fromLatin1(lines[i].first), Money(1)});
    const ResultSet r = monthly(*db, {}, 2024);
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.at(0, "sl6").toMoney(), m("5"));
    EXPECT_EQ(r.at(0, "je6").toMoney(), m("50"));
    EXPECT_EQ(r.at(0, "zsl").toMoney(), m("5"));
}

// The summaries and the monthly analysis add lines up per goods code as the
// database compares codes: a line whose code is in other letter case is the
// same goods, and the lines of goods no longer on file are left out.
TEST_P(PurchaseAnalysesTest, SummariesGroupCodesWithoutCaseAndLeaveOutGoodsNotOnFile)
{
    bought("RK1", "1", {line("P000001", "10", "100"), line("P000002", "1", "5")});
    bought("RK2", "1", {line("P000001", "2", "70")});
    db->execute("update StockChange set P_ID = 'p000001' where id = 'RK2'");
    db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,DW_Name,DW_ID,T_P_Unit,dzl) values('RK3',2,'采购进货','GONE',1,9,"
                "'2024-03-05 11:00:00','供货商2','00002','个',1)");
    returned("CT1", "P000001", "3", "100");

    const ResultSet g = summaryByGoods(*db, period());
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.at(0, "spid").toString().toUpper(), "P000001");
    EXPECT_EQ(g.at(0, "jhsl").toMoney(), m("12"));
    EXPECT_EQ(g.at(0, "thsl").toMoney(), m("3"));
    EXPECT_EQ(g.at(0, "dj").toMoney(), m("95"));  // (1000 + 140) / 12
    EXPECT_EQ(g.at(0, "zje").toMoney(), m("855"));
    EXPECT_EQ(g.at(1, "spid").toString(), "P000002");
    const ResultSet c = summaryByCategory(*db, period());
    Money total;
    for (int i = 0; i < c.rowCount(); ++i) total += c.at(i, "zje").toMoney();
    EXPECT_EQ(total, m("845"));  // 1000 + 140 + 5 - 300
    const ResultSet s = summaryBySupplier(*db, period());
    ASSERT_EQ(s.rowCount(), 1);  // the goods not on file was the only line of 供货商2
    EXPECT_EQ(s.at(0, "jhsl").toMoney(), m("13"));
    EXPECT_EQ(s.at(0, "zje").toMoney(), m("845"));
    const ResultSet y = monthly(*db, {}, 2024);
    ASSERT_EQ(y.rowCount(), 2);
    EXPECT_EQ(y.at(0, "sl3").toMoney(), m("9"));
    EXPECT_EQ(y.at(0, "je3").toMoney(), m("840"));
}

TEST_P(PurchaseAnalysesTest, SerialStockAgeAndSalesOfASerialBoughtTwice)
{
    bought("RK1", "1", {line("P000000", "1", "1000", "S1")});
    const ResultSet held = serialStock(*db, {}, {}, QDate(2024, 3, 5));
    ASSERT_EQ(held.rowCount(), 1);
    EXPECT_EQ(held.at(0, "zl").toInt(), 1);
    EXPECT_EQ(held.at(0, "P_Name").toString(), db->scalar("select P_Name from PartBasic where P_ID = 'P000000'").toString());
    EXPECT_EQ(serialStock(*db, {}, {}, QDate(2024, 3, 6)).at(0, "zl").toInt(), 2);
    returned("CT1", "P000000", "1", "1000", "S1");
    EXPECT_TRUE(serialStock(*db, {}, {}, QDate(2024, 3, 6)).isEmpty());
    bought("RK2", "2", {line("P000000", "1", "950", "S1")});
    EXPECT_EQ(serialStock(*db, QStringLiteral("供货商2"), QStringLiteral("S1"), QDate(2024, 3, 6)).rowCount(), 1);
    sale("CK1", {line("P000000", "1", "1500", "S1")}, m("1500"));
    EXPECT_TRUE(serialStock(*db, {}, {}, QDate(2024, 3, 6)).isEmpty());
    const ResultSet s = serialSales(*db, period());
    ASSERT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.at(0, "id").toString(), "CK1");
    EXPECT_NE(s.at(0, "dw_name").toString(), s.at(1, "dw_name").toString());
    auto f = period();
    f.supplier = QStringLiteral("供货商2");
    const ResultSet one = serialSales(*db, f);
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.at(0, "dw_name").toString(), "供货商2");
}

TEST_P(PurchaseAnalysesTest, GoodsOfTwoSuppliersShowTheSameSalesOnBoth)
{
    bought("RK1", "1", {line("P000001", "10", "100")});
    bought("RK2", "2", {line("P000001", "5", "90")});
    sale("CK1", {line("P000001", "3", "150")}, m("450"));
    const ResultSet r = goodsSales(*db, period());
    ASSERT_EQ(r.rowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.at(i, "xszje").toMoney(), m("450")) << i;
        EXPECT_EQ(r.at(i, "kcsl").toMoney(), m("12")) << i;
    }
    EXPECT_EQ(r.at(0, "jhzje").toMoney(), m("1000"));
    auto f = period();
    f.supplier = QStringLiteral("供货商2");
    EXPECT_EQ(goodsSales(*db, f).rowCount(), 1);
    EXPECT_EQ(goodsMoves(*db, f, "P000001", 0).rowCount(), 3);
    EXPECT_EQ(goodsMoves(*db, f, "P000001", 2).rowCount(), 1);
}

// Rows in supplier id and goods order; a code spelled in another case is
// the same supplier or goods, and goods no longer on file are left out.
TEST_P(PurchaseAnalysesTest, GoodsSalesGroupWithoutCaseInSupplierAndGoodsOrder)
{
    bought("RK1", "2", {line("P000002", "1", "10"), line("P000001", "2", "10")});
    bought("RK2", "1", {line("P000003", "4", "10")});
    db->execute("update StockChange set P_ID = 'p000002' where id = 'RK1' and P_ID = 'P000002'");
    bought("RK3", "2", {line("P000002", "3", "10")});
    db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,DW_Name,DW_ID,dzl) values('RK4',2,'采购进货','GONE',1,1,"
                "'2024-03-05 11:00:00','供货商1','00001',1)");
    const ResultSet r = goodsSales(*db, period());
    std::vector<std::pair<QString, QString>> keys;
    for (int i = 0; i < r.rowCount(); ++i) keys.emplace_back(r.at(i, "ghsid").toString(), r.at(i, "spid").toString().toUpper());
    const std::vector<std::pair<QString, QString>> expected{{"00001", "P000003"}, {"00002", "P000001"}, {"00002", "P000002"}};
    EXPECT_EQ(keys, expected);
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.at(2, "jhsl").toMoney(), m("4"));
    EXPECT_EQ(r.at(2, "jhzje").toMoney(), m("40"));
}

TEST_P(PurchaseAnalysesTest, AnUnspreadPaymentIsAnEventWithNegativeDebt)
{
    bought("RK1", "1", {line("P000001", "10", "100")});
    SupplierPayment::PaymentAllocation a(SupplierPayment::openReceipts(*db, "00001"));
    a.setPayment(m("300"));
    SupplierPayment::PaymentInput in;
    in.providerId = QStringLiteral("00001");
    in.settlement = QStringLiteral("现金");
    in.handler = QStringLiteral("张三");
    in.date = QDate(2024, 3, 6);
    in.amountText = QStringLiteral("300");
    in.discountText = QStringLiteral("0");
    in.useName = QStringLiteral("admin");
    ASSERT_TRUE(SupplierPayment::postPayment(*db, in, a, QDateTime(QDate(2024, 3, 6), QTime(8, 0))).posted);
    const ResultSet e = events(*db, period(), 0);
    ASSERT_EQ(e.rowCount(), 2);
    EXPECT_EQ(e.at(0, "sjlx").toString(), QStringLiteral("我方付款"));
    EXPECT_EQ(e.at(0, "qk").toMoney(), m("-300"));
    auto f = period();
    f.supplier = QStringLiteral("供货商1");
    EXPECT_EQ(events(*db, f, 3).rowCount(), 1);
    EXPECT_EQ(events(*db, f, 1).at(0, "sjlx").toString(), QStringLiteral("采购进货"));
}

// Line keys: texts equal without regard to latin case share a key, the
// empty text is not null, and a text read again right after itself (the
// look-up skipped) keeps its key.
TEST(PurchaseLineKeys, RepeatedCasedEmptyAndNullTexts)
{
    LineKeys k;
    std::vector<uint32_t> got;
    const std::vector<std::pair<const char*, bool>> texts{{"a", false}, {"a", false}, {"A", false}, {"", false}, {"", true},
                                                          {"", false},  {"b", false}, {"a", false}, {"A", false}};
    for (const auto& [t, null] : texts) got.push_back(k.key(QByteArrayView(t), null));
    EXPECT_EQ(got, (std::vector<uint32_t>{0, 0, 0, 1, 2, 1, 3, 0, 0}));
    EXPECT_EQ(k.text(0).toString(), "a");
    EXPECT_TRUE(k.text(2).isNull());
    EXPECT_EQ(k.find("B"), 3u);
    EXPECT_EQ(k.find(""), 1u);
    EXPECT_EQ(k.find("c"), LineKeys::kNone);
}

// Keys sort as the tables sort their texts (latin letters without regard
// to case, bytes unsigned, a text before its longer forms, null first),
// also where texts share their first eight bytes or differ past them.
TEST(PurchaseLineKeys, RanksFollowTheTablesOrderPastEightBytes)
{
    LineKeys k;
    const std::vector<std::pair<const char*, bool>> texts{
        {"P0000001b", false}, {"p0000001A", false}, {"P0000001", false}, {"", true},          {"P000000", false},
        {"\xe5\x8d\x8e", false}, {"Z", false},         {"", false},        {"P0000001\x01", false}, {"p0000001", false}};
    std::vector<uint32_t> keys;
    for (const auto& [t, null] : texts) keys.push_back(k.key(QByteArrayView(t), null));
    const std::vector<uint32_t> rank = k.ranks();
    std::vector<QString> sorted(k.size());
    for (uint32_t key = 0; key < k.size(); ++key) sorted[rank[key]] = k.text(key).isNull() ? QStringLiteral("<null>") : k.text(key).toString();
    EXPECT_EQ(sorted, (std::vector<QString>{"<null>", "", "P000000", "P0000001", QString::fromUtf8("P0000001\x01"), "p0000001A",
                                             "P0000001b", "Z", QString::fromUtf8("\xe5\x8d\x8e")}));
    EXPECT_EQ(keys[9], keys[2]);  // "p0000001" is "P0000001"
    // Keys kept only for comparing make no texts.
    LineKeys bare;
    bare.withoutTexts();
    EXPECT_EQ(bare.key(QByteArrayView("x"), false), 0u);
    EXPECT_TRUE(bare.text(0).isNull());
    EXPECT_EQ(bare.find("X"), 0u);
}

// Texts given their keys in one go get the keys they get one by one, and
// are found as find() finds them: over enough texts that slots are fetched
// ahead and the tables grow meanwhile, with repeats, other letter cases,
// empty texts and nulls (first, last and in a row), and texts never read.
TEST(PurchaseLineKeys, TextsKeyedInOneGoAsOneByOne)
{
    std::vector<std::pair<QByteArray, bool>> texts{{"", true}, {"", true}, {"", false}};
    for (int i = 0; i < 3000; ++i) {
        QByteArray t = "P" + QByteArray::number((i * 7919) % 1300);
        if (i % 5 == 0) t = t.toLower();
        texts.emplace_back(t, i % 97 == 0);
        if (i % 11 == 0) texts.emplace_back(t, false);  // the same again at once
    }
    texts.emplace_back(QByteArray("p1"), false);
    texts.emplace_back(QByteArray(), true);
    LineKeys one, batch;
    LineTexts all;
    std::vector<uint32_t> expected;
    for (const auto& [t, null] : texts) {
        expected.push_back(one.key(QByteArrayView(t), null));
        all.add(t, null);
    }
    EXPECT_EQ(batch.keys(all), expected);
    ASSERT_EQ(batch.size(), one.size());
    for (uint32_t k = 0; k < one.size(); ++k) EXPECT_EQ(batch.text(k).toString(), one.text(k).toString()) << k;
    // A text keyed one by one after them is not taken for the last one.
    EXPECT_EQ(batch.key(QByteArrayView("new"), false), one.key(QByteArrayView("new"), false));
    EXPECT_EQ(batch.key(QByteArrayView(), true), one.nullKeyRead());

    LineTexts asked;
    std::vector<uint32_t> found;
    for (const char* t : {"P5", "p5", "X", "", "P1299", "P1300"}) {
        asked.add(QByteArrayView(t), false);
        found.push_back(one.find(QByteArrayView(t)));
    }
    asked.add(QByteArrayView(), true);
    found.push_back(LineKeys::kNone);  // a null meets no text
    EXPECT_EQ(one.found(asked), found);
    EXPECT_NE(found[0], LineKeys::kNone);
    EXPECT_EQ(found[1], found[0]);
    EXPECT_EQ(found[2], LineKeys::kNone);
}

// Texts of every length up to past a slot's that differ in one byte only
// (first, middle or last) get keys of their own, and the same text read
// again, right after itself or later, gets its key again.
TEST(PurchaseLineKeys, TextsAlikeButForOneByte)
{
    LineTexts texts;
    std::vector<int> expected;  // the number of each text's distinct form
    std::vector<QByteArray> forms;
    const auto add = [&](const QByteArray& t) {
        const auto at = std::find(forms.begin(), forms.end(), t);
        expected.push_back(int(at - forms.begin()));
        if (at == forms.end()) forms.push_back(t);
        texts.add(t, false);
    };
    for (int n = 0; n <= 24; ++n) {
        const QByteArray base(n, 'a');
        add(base);
        for (int p : {0, n / 2, n - 1}) {
            if (n == 0) break;
            QByteArray other = base;
            other[p] = 'b';
            add(other);
            add(base);
        }
    }
    LineKeys batch, one;
    const std::vector<uint32_t> keys = batch.keys(texts);
    ASSERT_EQ(keys.size(), expected.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        for (size_t j = 0; j < i; ++j) EXPECT_EQ(keys[i] == keys[j], expected[i] == expected[j]) << i << ' ' << j;
        EXPECT_EQ(one.key(texts[i], false), keys[i]) << i;
    }
}

TEST(PurchasePeriods, WeekAndYesterdayAtTheirEdges)
{
    const QDate monday(2024, 3, 4), sunday(2024, 3, 10);
    EXPECT_EQ(periodRange(Period::ThisWeek, monday).from, monday);
    EXPECT_EQ(periodRange(Period::ThisWeek, sunday).from, monday);
    const DateRange y = periodRange(Period::Yesterday, QDate(2024, 1, 1));
    EXPECT_EQ(y.from, QDate(2023, 12, 31));
    EXPECT_EQ(y.to, QDate(2023, 12, 31));
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseAnalysesTest, QUTOVU_ENGINES);
