// The posting road, on both engines. Two counters post at the same moment,
// each on its own connection and thread, every pair of postings that share
// rows: the books stay whole, one of them posts and the other gets its own
// refusal, or both post; never an error of the engine. And the rules every
// road keeps: corrections keep the money of other documents, a payment
// finds its receipt still there inside its unit of work, lines without
// serial take only batches without serial, and the services check the
// operator's right themselves.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "BooksCheck.h"
#include "StoredValueCheck.h"
#include "Engines.h"

#include "customers/Lending.h"
#include "customers/Receipts.h"
#include "members/Members.h"
#include "members/Points.h"
#include "members/TopUp.h"
#include "db/PostingUnit.h"
#include "db/StockBatches.h"
#include "goods/RedReversal.h"
#include "inventory/StockPosting.h"
#include "purchasing/PurchaseCorrections.h"
#include "purchasing/PurchasePosting.h"
#include "purchasing/SupplierPayment.h"
#include "db/AccountBalance.h"
#include "money/MoneyRecords.h"
#include "repairs/RepairOrder.h"
#include "sales/ExchangePosting.h"
#include "sales/SaleCorrections.h"
#include "sales/SalePosting.h"
#include "inventory/SplitBundle.h"
#include "inventory/Stocktaking.h"
#include "session/Rights.h"

#include <barrier>
#include <optional>
#include <memory>
#include <functional>
#include <thread>

namespace {

// Both names go into the sheets as plain text. 仓库1 is the default source in the helpers below, and
// 仓库2 is the default destination of a transfer.
const QString kW1 = QStringLiteral("仓库1"), kW2 = QStringLiteral("仓库2");
const QDate kDay(2024, 5, 6);
// The day and the time are constants, so sheets made by different counters carry the same date and
// a run doesn't depend on the clock.
const QDateTime kNow(kDay, QTime(15, 0));

// One counter: `lines` writes its sheet on the counter's own connection
// before the two meet; `post` runs once both are ready.
struct Counter {
    // Both callbacks get the same connection. Whatever `lines` reads or writes is finished before
    // either counter posts, so a dialog opened here shows the state from before the race. Sheets
    // that carry their lines in their own structure leave it empty.
    std::function<void(DbConnection&)> lines;
    std::function<Posting::PostResult(DbConnection&)> post;
};

// One row of the race table. `arrange` builds the goods, stock and documents the two postings will
// share. It runs and finishes before the threads exist, so it needs no care about the race itself.
struct Race {
    const char* name;
    std::function<void()> arrange;  // on the test's connection, before the counters
    Counter first, second;
    // The sum over both counters, not a statement about which of them wins. One piece of stock
    // wanted by two sales gives 1 whichever comes first; two transfers that each have their own
    // piece give 2.
    int posted;  // postings that go through
    // Money postings out of the cash account: each stores its own balance
    // after it, the last one the account's balance.
    bool cashBalances = false;
};

// Writes one line of a sheet and posts nothing. The header is given later to the posting, so both
// must use the same `id`. The values are bound by position and must keep the order of the
// parameters in the statement. An empty `serial` means a line without serial.
void addLine(DbConnection& c, const QString& id, const QString& goods, Money sl, Money dj, const QString& serial = QString())
{
    c.run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
          {id, goods, sl, dj, "admin", QString(), "个", QString(), QString(), Money(1), serial, QString(), QString(), 0});
}

// A header without lines; those come from addLine under the same id. `due` has to match them: one
// piece at 200 goes with Money(200). Nothing is paid, so the whole sum becomes the customer's
// debt, which the voucher tests then pay off.
Sales::SaleSheet saleSheet(const QString& id, Money due, const QString& ware = kW1, const QString& op = "admin")
{
    Sales::SaleSheet s;
    s.id = id;
    s.date = kDay;
    s.customerId = "00001";
    s.customerName = "客户1";
    s.warehouse = ware;
    s.handler = "张三";
    s.settlement = "现金";
    s.operatorName = op;
    s.due = s.owed = due;  // on credit
    return s;
}

// Sells one piece for 200. The lambdas capture by value because they run later, on another thread,
// when the arguments of this call are gone.
Counter saleOf(const QString& id, const QString& goods, const QString& ware = kW1)
{
    return {[=](DbConnection& c) { addLine(c, id, goods, Money(1), Money(200)); },
            [=](DbConnection& c) { return Sales::postSale(c, saleSheet(id, Money(200), ware), {}, {}); }};
}

// `to` reaches the sheet for a transfer and is dropped for the other kinds. A caller that only
// wants to name another operator on a damage sheet can therefore pass any destination on the way
// to `op`.
Inventory::StockSheet stockSheetOf(Inventory::SheetKind kind, const QString& id, const QString& from = kW1, const QString& to = kW2,
                                   const QString& op = "admin")
{
    Inventory::StockSheet s;
    s.kind = kind;
    s.id = id;
    s.date = kDay;
    s.warehouse = from;
    s.toWarehouse = kind == Inventory::SheetKind::Transfer ? to : QString();
    s.handler = "张三";
    s.operatorName = op;
    return s;
}

// One piece at 50, the price at which the fixture's stock is bought. A single piece in the source
// warehouse is enough for one such sheet and too little for two.
Counter stockSheet(Inventory::SheetKind kind, const QString& id, const QString& goods, const QString& from = kW1,
                   const QString& to = kW2)
{
    return {[=](DbConnection& c) { addLine(c, id, goods, Money(1), Money(50)); },
            [=](DbConnection& c) { return Inventory::post(c, stockSheetOf(kind, id, from, to), {}, {}); }};
}

// A stocktaking sheet of one goods counted `count` pieces in 仓库1.
Counter stocktakingOf(const QString& id, const QString& goods, int count)
{
    // The header is built once and copied into both callbacks, so the picked goods and the posted
    // sheet agree on warehouse, date text and number.
    const Stocktaking::Header h{kW1, kDay.toString(QStringLiteral("yyyy-MM-dd")), id};
    return {[=](DbConnection& c) {
                // The count is put in as a picked line of admin first, because addPicked is given
                // only the header and an empty text, not the goods or the number.
                c.execute("insert into T_Table1(id,P_ID,sl,U_Name,T_P_Unit,T_P_Tm) values(:v0,:v1,:v2,'admin','个','')",
                          {id, goods, Money(count)});
                Stocktaking::addPicked(c, h, QString());
            },
            [=](DbConnection& c) {
                Stocktaking::Sheet s;
                s.header = h;
                s.handler = "张三";
                s.operatorName = "admin";
                s.now = kNow;
                // Nobody can be asked on a counter's thread, so the confirmation is given ahead
                // with the sheet.
                Posting::Answers a;
                a.confirmed = true;
                return Stocktaking::post(c, s, a);
            }};
}

// A split of one piece of `goods` in 仓库1 into one piece of `part` there.
Counter splitOf(const QString& id, const QString& goods, const QString& part)
{
    // No lines are written beforehand, as the document below holds its own.
    return {[](DbConnection&) {},
            [=](DbConnection& c) {
                SplitBundle::Document d;
                d.id = id;
                d.date = kDay;
                d.goods = goods;
                d.fromWarehouse = d.toWarehouse = kW1;
                d.lines = {{part, Money(1), Money()}};
                d.operatorName = "admin";
                // The race that uses this split buys no stock of the part first, so the part's
                // cost of 10 is handed over with the answers.
                Posting::Answers a;
                a.costs.insert(part, Money(10));
                return SplitBundle::post(c, d, {}, a);
            }};
}

// Paid in full by default: `payable` and `paid` are both the total. A test that needs an open debt
// sets `paid` to zero and `owed` to the total before it posts.
Purchasing::PurchaseSheet purchaseSheet(const QString& id, Money total)
{
    Purchasing::PurchaseSheet s;
    s.id = id;
    s.date = kDay;
    s.supplierId = "00001";
    s.supplierName = "供货商1";
    s.warehouse = kW1;
    s.handler = "张三";
    s.settlement = "现金";
    s.operatorName = "admin";
    s.payable = s.paid = total;
    return s;
}

// Each goods gets a line of 2 pieces at 50, so the total is 100 for each goods named: {A, B} gives
// 200. Lines are written in the order of the list, and the race of opposite orders depends on
// that.
Counter receiptOf(const QString& id, QStringList goods)
{
    return {[=](DbConnection& c) {
                for (const QString& g : goods) addLine(c, id, g, Money(2), Money(50));
            },
            [=](DbConnection& c) {
                return Purchasing::postReceipt(c, purchaseSheet(id, Money(100) * Money(int(goods.size()))), {}, {});
            }};
}

// Sends one piece back at its buying price, so the sheet's total of 50 equals its single line.
Counter purchaseReturnOf(const QString& id, const QString& goods)
{
    return {[=](DbConnection& c) { addLine(c, id, goods, Money(1), Money(50)); },
            [=](DbConnection& c) { return Purchasing::postReturn(c, purchaseSheet(id, Money(50)), {}, {}); }};
}

// The piece coming back is a line of -1 and the piece going out a line of 1, both at 200. The two
// cancel out, so the sheet sets no sum to pay. Both sides use 仓库1, which makes `out` compete with
// a sale there.
Counter exchangeOf(const QString& id, const QString& back, const QString& out)
{
    return {[=](DbConnection& c) {
                addLine(c, id, back, Money(-1), Money(200));
                addLine(c, id, out, Money(1), Money(200));
            },
            [=](DbConnection& c) {
                Sales::ExchangeSheet s;
                s.id = id;
                s.date = kDay;
                s.customerId = "00001";
                s.customerName = "客户1";
                s.returnWarehouse = s.outWarehouse = kW1;
                s.handler = "张三";
                s.settlement = "现金";
                s.operatorName = "admin";
                return Sales::postExchange(c, s, {}, {});
            }};
}

// A loan carries its line inside the structure, so loanOf has nothing to write before the counters
// meet. The quantity can be set because the serial test asks for two pieces and then for one.
Lending::Loan loanSheet(const QString& id, const QString& goods, Money q = Money(1), const QString& op = "admin")
{
    Lending::Loan l;
    l.id = id;
    l.date = kDay;
    l.customerId = "00001";
    l.customerName = "客户1";
    l.warehouse = kW1;
    l.handler = "张三";
    l.operatorName = op;
    l.lines.push_back({goods, "个", q, QString(), QString(), QString(), QString()});
    return l;
}

Counter loanOf(const QString& id, const QString& goods)
{
    return {[](DbConnection&) {}, [=](DbConnection& c) { return Lending::postLoan(c, loanSheet(id, goods), {}, {}); }};
}

// Puts the whole receipt on one document, so the allocation equals the sum received. With 60 on a
// sale of 100 the sale stays open for 40.
Receipts::Voucher voucherOf(const QString& doc, Money r, const QString& op = "admin")
{
    Receipts::Voucher v;
    v.customerId = "00001";
    v.date = kDay;
    v.time = "11:00:00";
    v.settlement = "现金";
    v.handler = "张三";
    v.receipt = r;
    v.allocations.push_back({doc, r, Money()});
    v.operatorName = op;
    return v;
}

// Takes 200, the full debt of the sale arranged for the race. When two such vouchers meet, the
// first leaves nothing for the second to pay.
Counter voucherFor(const QString& sale)
{
    return {[](DbConnection&) {},
            [=](DbConnection& c) { return Receipts::postReceipt(c, voucherOf(sale, Money(200)), QDateTime(kDay, QTime(11, 0))); }};
}

// The sums are passed as text, the form this input takes them in. `amount` must equal what the
// allocation was given through setPayment.
SupplierPayment::PaymentInput paymentOf(Money amount)
{
    SupplierPayment::PaymentInput in;
    in.providerId = "00001";
    in.settlement = "现金";
    in.handler = "张三";
    in.date = kDay;
    in.amountText = amount.toString();
    in.discountText = "0";
    in.useName = "admin";
    return in;
}

// The allocation is filled in `lines` and used in `post`, two separate callbacks with their own
// captures. The shared pointer lets both see one object, where a plain copy would leave `post`
// with an empty one. The optional is there because the allocation can be built only after the open
// receipts are read. Both clerks read them before the barrier, so both see 100 owed, and the
// slower one saves on a figure that is out of date.
Counter paymentFor(const QString& receipt)
{
    // Both clerks open the payment dialog on the unpaid receipt, then save.
    auto a = std::make_shared<std::optional<SupplierPayment::PaymentAllocation>>();
    return {[=](DbConnection& c) {
                // The list is cut down to the receipt of this round, so that row 0, ticked below,
                // is that receipt even if the supplier has others open.
                std::vector<SupplierPayment::OpenReceipt> open;
                for (const auto& r : SupplierPayment::openReceipts(c, "00001"))
                    if (r.id == receipt) open.push_back(r);
                a->emplace(open);
                (*a)->setPayment(Money(100));
                (*a)->tick(0, true);
            },
            [=](DbConnection& c) {
                return SupplierPayment::postPayment(c, paymentOf(Money(100)), **a, QDateTime(kDay, QTime(12, 0)));
            }};
}

// An expense and a transfer on the cash account (the item and the handler
// made by arrangeMoney).
void arrangeMoney(DbConnection& db)
{
    // Races repeat on one database, and two of them call this function, so each row is inserted
    // only if its name isn't there yet.
    db.execute("insert into Fy_Sr(mc,zt,bz) select '房租','费用','' where not exists(select 1 from Fy_Sr where mc = '房租')");
    db.execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) select '09999','张三',0"
               " where not exists(select 1 from PersonnelBasic where Personnel_Name = '张三')");
}

// Takes its money from 现金, the same account moneyTransferOf draws on. That shared balance is what
// the two postings contend for.
Counter expenseOf(Money amount)
{
    return {[](DbConnection&) {},
            [=](DbConnection& c) {
                MoneyRecords::Record r;
                r.item = "房租";
                r.employee = "张三";
                r.account = "现金";
                r.amount = amount;
                r.date = kDay;
                r.operatorName = "admin";
                return MoneyRecords::saveRecord(c, r, kNow);
            }};
}

// Every transfer made here is saved with kNow, so two of them fall into the same second and can't
// be told apart by time. Their amounts differ, 10 and 20 in that race.
Counter moneyTransferOf(Money amount)
{
    return {[](DbConnection&) {},
            [=](DbConnection& c) {
                MoneyRecords::Transfer t;
                t.from = "现金";
                t.to = "银行";
                t.employee = "张三";
                t.amount = amount;
                t.date = kDay;
                t.operatorName = "admin";
                return MoneyRecords::saveTransfer(c, t, kNow);
            }};
}

// A deletion reports `done` where a posting reports `posted`. The result is copied over so that
// the race can count and check both kinds in the same way.
Counter deletionOf(const QString& id)
{
    return {[](DbConnection&) {},
            [=](DbConnection& c) {
                const auto r = Sales::deleteDocument(c, id, "录错", "admin", QDateTime(kDay, QTime(13, 0)));
                Posting::PostResult out;
                out.posted = r.done;
                out.refusal = r.refusal;
                out.error = r.error;
                return out;
            }};
}

// A member joined with 100 on the card.
void addMember(DbConnection& db, const QString& id)
{
    // Joins at 9:00, ahead of the refund and the points deduction at 14:00. The fee of 100 in cash
    // matches the money on the card, and the two refunds of 60 are measured against it.
    Members::MemberInput m;
    m.id = id;
    m.name = "会员";
    m.type = "普通会员";
    m.money = Money(100);
    m.joined = kDay;
    ASSERT_TRUE(Members::saveMember(db, m, true, Members::editorFee(Money(100), "现金"), "admin", "", QDateTime(kDay, QTime(9, 0))).posted);
}

// A deduction by hand of points the dialog showed the member holding.
Counter pointsDeductionOf(const QString& member, int64_t n, int64_t shown)
{
    // `shown` is fixed when the counter is made and isn't read again. With 100 points and two
    // deductions of 60, both counters pass 100; after the first has posted 40 are left, and the
    // second is working from an old number.
    return {[](DbConnection&) {},
            [=](DbConnection& c) {
                Points::Change ch;
                ch.member = member;
                ch.n = n;
                ch.deduct = true;
                ch.current = shown;
                return Points::change(c, ch, "admin", QDateTime(kDay, QTime(14, 0)));
            }};
}

Counter refundOf(const QString& member, Money amount)
{
    // A refund is a top-up with a negative sum received. Two of 60 would take 120 from a card
    // holding 100, so one has to be refused.
    return {[](DbConnection&) {},
            [=](DbConnection& c) {
                TopUp::Payment p;
                p.memberId = member;
                p.received = -amount;
                p.settlement = "现金";
                p.operatorName = "admin";
                return TopUp::postTopUp(c, p, QDateTime(kDay, QTime(14, 0)));
            }};
}

// `zt` tells the reversal what kind of document `id` is. The calls here pass 2 for a receipt, 4
// for a sale and 8 for a transfer.
Counter redReversalOf(const QString& id, int zt)
{
    return {[](DbConnection&) {}, [=](DbConnection& c) { return RedReversal::reverse(c, id, zt, {}, {}, "admin"); }};
}

// Uses one piece at 200 and pays it at once, so the repair leaves no debt and competes with the
// other counter for the stock alone.
Counter repairOf(const QString& id, const QString& goods)
{
    return {[=](DbConnection& c) { addLine(c, id, goods, Money(1), Money(200)); },
            [=](DbConnection& c) {
                Repairs::RepairSheet s;
                s.id = id;
                s.date = kDay;
                s.customerId = "00001";
                s.customerName = "客户1";
                s.warehouse = kW1;
                s.handler = "张三";
                s.settlement = "现金";
                s.operatorName = "admin";
                s.paid = Money(200);
                return Repairs::postRepair(c, s, {}, {});
            }};
}

// The name is the same as the id, which lets a test look for the id behind 商品名称 in a refusal.
// Costing is by weighted average, the retail price is 100 and the minimum price zero.
void addGoods(DbConnection& db, const QString& id)
{
    db.execute("insert into PartBasic(P_ID,P_Name,P_Unit,P_A_Unit,Unit_Connec,P_Costing,P_RetailPrice,P_MinimumPrice,Kc_SP,"
               "tc,Tc_Money,P_StopUse) values(:v0,:v0,'个','',:v1,'加权平均法',:v2,:v3,0,0,:v4,0)",
               {id, Money(1), Money(100), Money(), Money()});
}

class PostingRaceTest : public ProcOnEngines {
protected:
    void goods(const QString& id) { addGoods(*db, id); }
    // Buys the pieces at 50 each through the fixture's own receipt, so the stock comes with its
    // document and the book checks hold from the start.
    void stock(const QString& id, const QString& goods, int pieces, const QString& ware = kW1)
    {
        purchase(id, {{goods, Money(pieces), Money(50), Money(1), QString()}}, ware);
    }

    // The body of one counter's thread. It opens a connection of its own, writes the sheet, waits
    // for the other counter and then posts. An exception must not leave the thread, since that
    // would end the whole program; its text is put into `error`, where the test reports it as a
    // failure.
    static Posting::PostResult run(const QString& path, const Counter& c, std::barrier<>& start)
    {
        Posting::PostResult r;
        // Tells a failure before the meeting from one after it, because only the first may touch
        // the barrier again.
        bool arrived = false;
        try {
            DbConnection conn(path);
            c.lines(conn);
            start.arrive_and_wait();
            arrived = true;
            r = c.post(conn);
        } catch (const std::exception& e) {
            r.error = QString::fromUtf8(e.what());
            // If the connection or the lines fail, this counter would never arrive and the other
            // would wait forever. Dropping out counts as arriving and lets it go on. After a
            // normal arrival this must not happen, as it would count towards the next phase.
            if (!arrived) start.arrive_and_drop();
        }
        return r;
    }
};

// The fixture for tests on a single connection, where the order of steps is fixed by the test
// itself and not by a race.
class PostingRulesTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        // Needs the database opened by the base SetUp, so it comes after it. Goods A is the one
        // most of these tests trade in.
        goods("A");
        // 李四 has no rights at all: each right column is empty. The rights test uses this operator
        // and later grants a single one.
        db->execute("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other,U_Member)"
                    " values('09','李四','',1,1,'','','','','','','')");
    }
    void goods(const QString& id) { addGoods(*db, id); }
    Money customerBalance() { return db->scalar("select C_Money from CustomerBasic where C_id = '00001'").toMoney(); }
    // Joins every cell of the stock, document, payment and balance tables into one string, so
    // comparing two dumps shows whether anything was written between them. Sheet lines still
    // waiting to be posted are not in these tables, so addLine may run between two dumps.
    QString dump()
    {
        QString out;
        for (const char* t : {"StockChange", "Stock", "PJ_CK", "PJ_RK", "KhFk", "GhsFk", "CustomerBasic", "ProvideBasic"}) {
            const ResultSet rs = db->select(QStringLiteral("select * from %1 order by 1").arg(QLatin1String(t)));
            for (int r = 0; r < rs.rowCount(); ++r)
                for (int c = 0; c < rs.columnCount(); ++c) out += rs.at(r, c).toString() + QLatin1Char('|');
        }
        return out;
    }
};

}  // namespace

TEST_P(PostingRaceTest, TwoCountersSharingRows)
{
    // All rounds share one database, so the round number goes into each name to keep them apart.
    // In round 3 the goods A is R3A and the sale CKa is CKaR3. Rounds count on across races and
    // don't start again.
    int round = 0;
    // Goods, sheet and document names of the round.
    const auto g = [&](const char* x) { return QStringLiteral("R%1%2").arg(round).arg(QLatin1String(x)); };
    const auto n = [&](const char* x) { return QStringLiteral("%1R%2").arg(QLatin1String(x)).arg(round); };
    using Inventory::SheetKind;
    // The table of the round: its names follow the round.
    const auto races = [&] { return std::vector<Race>{
        {"sale/sale", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, saleOf(n("CKa"), g("A")), saleOf(n("CKb"), g("A")), 1},
        {"sale/damage", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, saleOf(n("CKa"), g("A")),
         stockSheet(SheetKind::Damage, n("BSb"), g("A")), 1},
        {"damage/damage", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, stockSheet(SheetKind::Damage, n("BSa"), g("A")),
         stockSheet(SheetKind::Damage, n("BSb"), g("A")), 1},
        {"transfer/sale", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, stockSheet(SheetKind::Transfer, n("DBa"), g("A")),
         saleOf(n("CKb"), g("A")), 1},
        {"transfer/transfer", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, stockSheet(SheetKind::Transfer, n("DBa"), g("A")),
         stockSheet(SheetKind::Transfer, n("DBb"), g("A")), 1},
        {"transfers in opposite directions",
         [&] {
             // One piece in each warehouse, so neither transfer is short and both must post. They
             // reach the same two stock places from opposite ends, the order in which two
             // transactions can end up waiting for each other.
             goods(g("A"));
             stock(n("RKa"), g("A"), 1);
             stock(n("RKb"), g("A"), 1, kW2);
         },
         stockSheet(SheetKind::Transfer, n("DBa"), g("A"), kW1, kW2), stockSheet(SheetKind::Transfer, n("DBb"), g("A"), kW2, kW1), 2},
        {"purchase return/sale", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, purchaseReturnOf(n("THa"), g("A")),
         saleOf(n("CKb"), g("A")), 1},
        {"exchange/sale",
         [&] {
             // A is wanted by both counters and there is one piece of it. B is the goods coming
             // back in the exchange, so it can't run short.
             goods(g("A"));
             goods(g("B"));
             stock(n("RKa"), g("A"), 1);
             stock(n("RKb"), g("B"), 1);
         },
         exchangeOf(n("HHa"), g("B"), g("A")), saleOf(n("CKb"), g("A")), 1},
        {"loan/sale", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, loanOf(n("JHa"), g("A")), saleOf(n("CKb"), g("A")), 1},
        {"two receipts of the same goods in opposite orders",
         [&] {
             // Both goods already have stock, so the two receipts add to existing goods in
             // opposite order. The next race leaves its goods unbought, and there both counters
             // make its first entry.
             goods(g("A"));
             goods(g("B"));
             stock(n("RKa"), g("A"), 1);
             stock(n("RKb"), g("B"), 1);
         },
         receiptOf(n("RKc"), {g("A"), g("B")}), receiptOf(n("RKd"), {g("B"), g("A")}), 2},
        {"the first posting of a goods at two counters", [&] { goods(g("N")); }, receiptOf(n("RKc"), {g("N")}),
         receiptOf(n("RKd"), {g("N")}), 2},
        {"two vouchers for one sale",
         [&] {
             // The sale is on credit, with nothing paid, so it owes the full 200 that each voucher
             // wants to pay.
             goods(g("A"));
             stock(n("RKa"), g("A"), 1);
             sale(n("CKa"), {{g("A"), Money(1), Money(200), Money(1), QString()}}, Money());
         },
         voucherFor(n("CKa")), voucherFor(n("CKa")), 1},
        {"two supplier payments for one receipt",
         [&] {
             // Posted by hand and not through stock(), because the receipt has to stay unpaid: 2
             // pieces at 50 leave 100 open for the two payments.
             goods(g("A"));
             addLine(*db, n("RKa"), g("A"), Money(2), Money(50));
             auto s = purchaseSheet(n("RKa"), Money(100));
             s.paid = Money();
             s.owed = Money(100);
             ASSERT_TRUE(Purchasing::postReceipt(*db, s, {}, {}).posted);
         },
         paymentFor(n("RKa")), paymentFor(n("RKa")), 1},
        {"two deletions of one sale",
         [&] {
             // Two pieces are bought and one is sold. Deleting the sale twice would bring back two
             // pieces for the one that left, so the second deletion must be refused.
             goods(g("A"));
             stock(n("RKa"), g("A"), 2);
             sale(n("CKa"), {{g("A"), Money(1), Money(200), Money(1), QString()}}, Money());
         },
         deletionOf(n("CKa")), deletionOf(n("CKa")), 1},
        {"two refunds from one card", [&] { addMember(*db, n("M")); }, refundOf(n("M"), Money(60)), refundOf(n("M"), Money(60)), 1},
        {"red reversal of a receipt/sale of its goods", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); },
         redReversalOf(n("RKa"), 2), saleOf(n("CKb"), g("A")), 1},
        {"two red reversals of one sale",
         [&] {
             // One sale can be reversed once. A second reversal would return its single piece and
             // its debt again.
             goods(g("A"));
             stock(n("RKa"), g("A"), 1);
             sale(n("CKa"), {{g("A"), Money(1), Money(200), Money(1), QString()}}, Money());
         },
         redReversalOf(n("CKa"), 4), redReversalOf(n("CKa"), 4), 1},
        {"red reversal/deletion of one sale",
         [&] {
             // Two different roads undo the same sale, so each has to notice that the other has
             // already done it.
             goods(g("A"));
             stock(n("RKa"), g("A"), 1);
             sale(n("CKa"), {{g("A"), Money(1), Money(200), Money(1), QString()}}, Money());
         },
         redReversalOf(n("CKa"), 4), deletionOf(n("CKa")), 1},
        {"red reversal of a transfer/sale at its destination",
         [&] {
             // The transfer is posted before the race, so the only piece now lies in 仓库2. The
             // reversal needs it there to take it back, and the sale wants to sell it from there.
             goods(g("A"));
             stock(n("RKa"), g("A"), 1);
             addLine(*db, n("DBa"), g("A"), Money(1), Money(50));
             ASSERT_TRUE(Inventory::post(*db, stockSheetOf(SheetKind::Transfer, n("DBa")), {}, {}).posted);
         },
         redReversalOf(n("DBa"), 8), saleOf(n("CKb"), g("A"), kW2), 1},
        {"expense/transfer from one account", [&] { arrangeMoney(*db); }, expenseOf(Money(100)), moneyTransferOf(Money(50)), 2, true},
        {"two transfers in one second", [&] { arrangeMoney(*db); }, moneyTransferOf(Money(10)), moneyTransferOf(Money(20)), 2, true},
        {"repair/sale", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, repairOf(n("WXa"), g("A")), saleOf(n("CKb"), g("A")), 1},
        {"repair/repair", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, repairOf(n("WXa"), g("A")),
         repairOf(n("WXb"), g("A")), 1},
        // The count stands whatever the sale did first.
        {"stocktaking/sale", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, stocktakingOf(n("PDa"), g("A"), 1),
         saleOf(n("CKb"), g("A")), 2},
        {"stocktaking/stocktaking", [&] { goods(g("A")); stock(n("RKa"), g("A"), 2); }, stocktakingOf(n("PDa"), g("A"), 0),
         stocktakingOf(n("PDb"), g("A"), 3), 2},
        {"split/sale", [&] { goods(g("A")); goods(g("B")); stock(n("RKa"), g("A"), 1); }, splitOf(n("CFa"), g("A"), g("B")),
         saleOf(n("CKb"), g("A")), 1},
        {"two deductions of one member's points",
         [&] {
             // Adds 100 points before the race, the number both deductions then pass as shown.
             // Either deduction of 60 is covered alone, but not both.
             addMember(*db, n("M"));
             Points::Change add;
             add.member = n("M");
             add.n = 100;
             ASSERT_TRUE(Points::change(*db, add, "admin", QDateTime(kDay, QTime(9, 30))).posted);
         },
         pointsDeductionOf(n("M"), 60, 100), pointsDeductionOf(n("M"), 60, 100), 1},
    }; };
    // Builds the table once just to learn its length. No `arrange` runs here, so the names made
    // for round 0 are not used in the database.
    const size_t count = races().size();
    for (size_t i = 0; i < count; ++i) {
        // How the two threads overlap differs from run to run, so each race is tried three times,
        // with new goods and documents each time.
        for (int again = 0; again < 3; ++again) {
            ++round;
            // The counters copy their names when the table is built, while `arrange` works them
            // out when it runs. The table must therefore be built after the round is raised, and
            // the round must stay as it is until the race is over.
            const std::vector<Race> table = races();
            const Race& race = table[i];
            SCOPED_TRACE(race.name);
            race.arrange();
            // A new barrier for each round, as a counter that dropped out lowers the number it
            // waits for.
            std::barrier start(2);
            Posting::PostResult ra, rb;
            std::thread t1([&] { ra = run(dbPath(), race.first, start); });
            std::thread t2([&] { rb = run(dbPath(), race.second, start); });
            // Each thread writes its own result. Joining both makes the results ready to read and
            // closes the counters' connections before the checks start.
            t1.join();
            t2.join();
            // Counts how many went through, with both texts in the message to show why a number is
            // off.
            EXPECT_EQ(int(ra.posted) + int(rb.posted), race.posted)
                << (ra.refusal + ra.error + " / " + rb.refusal + rb.error).toStdString();
            for (const Posting::PostResult* r : {&ra, &rb}) {
                if (r->posted) continue;
                // The posting's own refusal, never an error of the engine.
                EXPECT_FALSE(r->refusal.isEmpty()) << r->error.toStdString();
                EXPECT_TRUE(r->error.isEmpty()) << r->error.toStdString();
            }
            // The checks cover the whole database, not just this round, so what earlier rounds
            // left behind is tested again. The number in the label is the try, 0 to 2, not the
            // round in the names.
            expectBooksWhole(*db, std::string(race.name) + " round " + std::to_string(again));
            expectStoredValueWhole(*db, std::string(race.name) + " round " + std::to_string(again));
            expectPointsWhole(*db, std::string(race.name) + " round " + std::to_string(again));
            if (race.cashBalances) {
                // Collects the balance stored by each cash expense and each withdrawal from the
                // cash account. No two may be equal, as each posting has to start from the balance
                // the one before it left.
                const QString out = "select dqje from Fy_Sr_jl where Settlement = '现金' union all"
                                    " select dqje from Xj_Yh_jl where mc = '现金' and je < 0";
                EXPECT_EQ(db->scalar("select count(distinct dqje) from (" + out + ") x").toInt(),
                          db->scalar("select count(*) from (" + out + ") x").toInt());
                // Each of these postings lowers the balance, so the last one holds the smallest.
                // If transfers of 10 and 20 both started from 1000, they would store 990 and 980
                // while the account should hold 970. Those two differ and pass the check above;
                // this one catches them.
                EXPECT_EQ(db->scalar("select mvalue(min(dqje)) from (" + out + ") x").toMoney(), AccountBalance::Getdqje(*db, "现金"));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PostingRaceTest, QUTOVU_ENGINES);

// A sale a later voucher paid in part, reversed or deleted: the voucher's
// share comes back to the voucher as its advance, its payment row points at
// the voucher itself, and the customer's balance loses exactly the sale.
TEST_P(PostingRulesTest, ACorrectedSaleGivesLaterVoucherSharesBack)
{
    // Three ways to undo a sale, which must all leave the same books.
    enum Way { Reverse, Delete, Red };
    for (const Way way : {Reverse, Delete, Red}) {
        SCOPED_TRACE(way == Reverse ? "reverse posting" : way == Delete ? "deletion" : "red reversal");
        // The passes share one database, so each has its own sale number and a receipt named after
        // it.
        const QString id = way == Reverse ? "CKR" : way == Delete ? "CKD" : "CKH";
        purchase("RK" + id, {line("A", "1", "50")});
        // Read anew in each pass, because the pass before leaves the customer 60 lower.
        const Money before = customerBalance();
        sale(id, {line("A", "1", "100")}, Money());
        ASSERT_EQ(customerBalance(), before + Money(100));
        const auto v = Receipts::postReceipt(*db, voucherOf(id, Money(60)), kNow);
        ASSERT_TRUE(v.posted) << v.error.toStdString() << v.refusal.toStdString();
        ASSERT_EQ(customerBalance(), before + Money(40));

        // The red reversal returns a posting result and the other two a correction result, so
        // success is read from a different field.
        if (way == Red) {
            const auto r = RedReversal::reverse(*db, id, 4, {}, {}, "admin");
            ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
        } else {
            const auto r = way == Reverse ? Sales::reversePosting(*db, id, "admin", kNow) : Sales::deleteDocument(*db, id, "录错", "admin", kNow);
            ASSERT_TRUE(r.done) << r.error.toStdString() << r.refusal.toStdString();
        }
        // The sale added 100 and the voucher took off 60, giving 40 above the start. Taking the
        // sale away again lowers that by 100, to 60 below it: the customer now has 60 in advance.
        EXPECT_EQ(customerBalance(), before - Money(60));
        // No payment row may point at the sale any more. The two checks after this find the same
        // 60 on the voucher, once as its payment row and once as its own sum, so the money has
        // moved and isn't lost or doubled.
        EXPECT_EQ(db->scalar("select count(*) from KhFk where FkTo_ID = :v0", {id}).toInt(), 0);
        EXPECT_EQ(db->scalar("select mvalue(sum(Fk_je)) from KhFk where Fk_ID = :v0 and FkTo_ID = :v0", {v.number}).toMoney(), Money(60));
        EXPECT_EQ(db->scalar("select SS_je from PJ_CK where id = :v0", {v.number}).toMoney(), Money(60));
        expectBooksWhole(*db, way == Reverse ? "after the reverse posting" : way == Delete ? "after the deletion" : "after the red reversal");
    }
}

// The payment dialog opened on a receipt that another station reverses
// before the payment is saved: the payment is refused and books nothing.
TEST_P(PostingRulesTest, APaymentOnAReceiptReversedMeanwhileIsRefused)
{
    // An unpaid receipt of 2 pieces at 50, so the supplier is owed 100.
    addLine(*db, "RK1", "A", Money(2), Money(50));
    auto s = purchaseSheet("RK1", Money(100));
    s.paid = Money();
    s.owed = Money(100);
    ASSERT_TRUE(Purchasing::postReceipt(*db, s, {}, {}).posted);
    // The allocation keeps what was open at this moment. It has to be built before the reversal
    // below, or there would be no such receipt to tick.
    SupplierPayment::PaymentAllocation a(SupplierPayment::openReceipts(*db, "00001"));
    a.setPayment(Money(100));
    a.tick(0, true);
    ASSERT_TRUE(PurchaseCorrections::reversePosting(*db, "RK1", "admin", kNow).done);
    // Taken after the reversal, so the comparison shows only what the refused payment did.
    const QString before = dump();
    const auto r = SupplierPayment::postPayment(*db, paymentOf(Money(100)), a, kNow);
    EXPECT_FALSE(r.posted);
    EXPECT_EQ(r.refusal, "单据[RK1]的欠款金额已经变化，请重新选择欠款单据！");
    EXPECT_EQ(dump(), before);
    expectBooksWhole(*db, "after the refused payment");
}

// Three handsets in stock, two of them with serials: a line without serial
// may take the one without, never a serial's batch.
TEST_P(PostingRulesTest, LinesWithoutSerialTakeOnlyBatchesWithoutSerial)
{
    using Inventory::SheetKind;
    // One way for goods to leave the warehouse. The same two attempts run on every road, so the
    // rule is tested alike for each.
    struct Road {
        const char* name;
        std::function<Posting::PostResult(const QString& id, const QString& goods, Money q)> post;
    };
    const std::vector<Road> roads{
        {"sale",
         [&](const QString& id, const QString& g, Money q) {
             // The sum due follows the quantity, 400 for two pieces and 200 for one, so a refusal
             // can't come from a wrong total.
             addLine(*db, id, g, q, Money(200));
             return Sales::postSale(*db, saleSheet(id, Money(200) * q), {}, {});
         }},
        {"damage",
         [&](const QString& id, const QString& g, Money q) {
             addLine(*db, id, g, q, Money(50));
             return Inventory::post(*db, stockSheetOf(SheetKind::Damage, id), {}, {});
         }},
        {"transfer",
         [&](const QString& id, const QString& g, Money q) {
             addLine(*db, id, g, q, Money(50));
             return Inventory::post(*db, stockSheetOf(SheetKind::Transfer, id), {}, {});
         }},
        {"loan", [&](const QString& id, const QString& g, Money q) { return Lending::postLoan(*db, loanSheet(id, g, q), {}, {}); }},
    };
    int n = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ++n;
        // A handset of its own: most pieces carry a serial.
        const QString h = QStringLiteral("H%1").arg(n);
        // line() takes plain character pointers, so the byte arrays have names and live until the
        // purchase is done.
        const QByteArray hc = h.toLatin1();
        const QByteArray sn1 = (h + "-SN1").toLatin1(), sn2 = (h + "-SN2").toLatin1();
        goods(h);
        // Three pieces in all: two with serials at 1000 and one without at 900. Asking for two
        // would be covered by the total, so a check of the total alone would let it pass.
        purchase(QStringLiteral("RK%1").arg(n),
                 {line(hc.constData(), "1", "1000", sn1.constData()), line(hc.constData(), "1", "1000", sn2.constData()),
                  line(hc.constData(), "1", "900")});
        const QString before = dump();
        // Two pieces without serial: only one is not a serial's.
        const auto refused = road.post(QStringLiteral("X%1a").arg(n), h, Money(2));
        EXPECT_FALSE(refused.posted);
        // Only the beginning is compared, because the goods concerned are listed after it; the
        // next check looks for this one there.
        EXPECT_TRUE(refused.refusal.startsWith("下列商品不带串号出库的数量大于没有串号的库存数量，请输入串号出库。"))
            << refused.refusal.toStdString() << refused.error.toStdString();
        EXPECT_TRUE(refused.refusal.contains("商品名称：" + h)) << refused.refusal.toStdString();
        EXPECT_EQ(dump(), before);
        // A refused sheet keeps its waiting lines, so they are cleared before the next sheet is
        // written.
        db->execute("delete from T_Table");
        // One piece: the batch without serial goes, the serials stay.
        const auto posted = road.post(QStringLiteral("X%1b").arg(n), h, Money(1));
        ASSERT_TRUE(posted.posted) << posted.refusal.toStdString() << posted.error.toStdString();
        // Both serials must still be in 仓库1 after the posting. That leaves the batch at 900 as the
        // one that went.
        EXPECT_TRUE(StockBatches::serialInStock(*db, h + "-SN1", h, kW1).has_value());
        EXPECT_TRUE(StockBatches::serialInStock(*db, h + "-SN2", h, kW1).has_value());
        expectBooksWhole(*db, road.name);
    }
}

// An operator without the right of a posting is refused by the service
// itself, whatever calls it, and nothing is written.
TEST_P(PostingRulesTest, TheServicesCheckTheOperatorsRight)
{
    // Stock and an open sale are made by the fixture first, so each refused call below has a real
    // document or enough goods to work on, and the missing right is what stops it.
    purchase("RK1", {line("A", "5", "50")});
    sale("CK1", {line("A", "1", "100")}, Money());
    const QString before = dump();
    const QString denied = Rights::deniedText();
    // Written after the dump was taken, which is fine because waiting lines are not part of it.
    addLine(*db, "CK2", "A", Money(1), Money(100));
    EXPECT_EQ(Sales::postSale(*db, saleSheet("CK2", Money(100), kW1, "李四"), {}, {}).refusal, denied);
    addLine(*db, "BS1", "A", Money(1), Money(50));
    // Both warehouses are spelled out only to reach the operator argument; a damage sheet drops
    // the second.
    EXPECT_EQ(Inventory::post(*db, stockSheetOf(Inventory::SheetKind::Damage, "BS1", kW1, kW2, "李四"), {}, {}).refusal, denied);
    EXPECT_EQ(Lending::postLoan(*db, loanSheet("JH1", "A", Money(1), "李四"), {}, {}).refusal, denied);
    EXPECT_EQ(Receipts::postReceipt(*db, voucherOf("CK1", Money(10), "李四"), kNow).refusal, denied);
    EXPECT_EQ(Sales::deleteDocument(*db, "CK1", "录错", "李四", kNow).refusal, denied);
    EXPECT_EQ(Sales::reversePosting(*db, "CK1", "李四", kNow).refusal, denied);
    // One comparison covers all the refusals above, since any write by any of them would change
    // the dump.
    EXPECT_EQ(dump(), before);
    // Granted the sale right (the first of the group), the same sale posts.
    db->execute("update Users set U_Sale = '1' where U_Name = '李四'");
    // The line of CK2 is still waiting from the refused attempt, so it isn't written again. Only
    // the right has changed between the two calls, which shows that it was the cause of the
    // refusal.
    EXPECT_TRUE(Sales::postSale(*db, saleSheet("CK2", Money(100), kW1, "李四"), {}, {}).posted);
}

INSTANTIATE_TEST_SUITE_P(Engines, PostingRulesTest, QUTOVU_ENGINES);
