// Two counters post at the same moment, each on its own connection and
// thread, every pair of postings that share rows: the books stay whole,
// one of them posts and the other gets its own refusal, or both post;
// never an error of the engine. On both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "BooksCheck.h"
#include "Engines.h"

#include "customers/Lending.h"
#include "customers/Receipts.h"
#include "db/PostingUnit.h"
#include "inventory/StockPosting.h"
#include "purchasing/PurchasePosting.h"
#include "purchasing/SupplierPayment.h"
#include "sales/ExchangePosting.h"
#include "sales/SaleCorrections.h"
#include "sales/SalePosting.h"

#include <barrier>
#include <functional>
#include <thread>

namespace {

const QString kW1 = QStringLiteral("仓库1"), kW2 = QStringLiteral("仓库2");
const QDate kDay(2024, 5, 6);

// One counter: `lines` writes its sheet on the counter's own connection
// before the two meet; `post` runs once both are ready.
struct Counter {
    std::function<void(DbConnection&)> lines;
    std::function<Posting::PostResult(DbConnection&)> post;
};

// Only the number of successful postings is fixed, not which counter wins, because that depends on
// timing. A race over a single piece expects 1; one in which both have enough to work with expects
// 2.
struct Race {
    const char* name;
    std::function<void()> arrange;  // on the test's connection, before the counters
    Counter first, second;
    int posted;  // postings that go through
};

// The connection is a parameter because each counter must write through its own. The unit is fixed
// to the one goods() registers below, so lines for goods with another unit would not match.
void addLine(DbConnection& c, const QString& id, const QString& goods, Money sl, Money dj, const QString& serial = QString())
{
    c.run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
          {id, goods, sl, dj, "admin", QString(), "个", QString(), QString(), Money(1), serial, QString(), QString(), 0});
}

// The sale is left wholly on credit, due and owed being equal and nothing received. The sheets for
// sales, exchanges, loans and vouchers all name the same customer, so they can meet on that
// customer's row as well as on the stock.
Sales::SaleSheet saleSheet(const QString& id, Money due, const QString& ware = kW1)
{
    Sales::SaleSheet s;
    s.id = id;
    s.date = kDay;
    s.customerId = "00001";
    s.customerName = "客户1";
    s.warehouse = ware;
    s.handler = "张三";
    s.settlement = "现金";
    s.operatorName = "admin";
    s.due = s.owed = due;  // on credit
    return s;
}

// These lambdas capture by copy, here and in the builders below. They run later on another thread,
// when the temporary names passed in while building the table are gone. One piece at 200 matches
// the due of 200.
Counter saleOf(const QString& id, const QString& goods, const QString& ware = kW1)
{
    return {[=](DbConnection& c) { addLine(c, id, goods, Money(1), Money(200)); },
            [=](DbConnection& c) { return Sales::postSale(c, saleSheet(id, Money(200), ware), {}, {}); }};
}

// The target warehouse is filled in for a transfer only; a damage sheet leaves it empty.
Counter stockSheet(Inventory::SheetKind kind, const QString& id, const QString& goods, const QString& from = kW1,
                   const QString& to = kW2)
{
    return {[=](DbConnection& c) { addLine(c, id, goods, Money(1), Money(50)); },
            [=](DbConnection& c) {
                Inventory::StockSheet s;
                s.kind = kind;
                s.id = id;
                s.date = kDay;
                s.warehouse = from;
                s.toWarehouse = kind == Inventory::SheetKind::Transfer ? to : QString();
                s.handler = "张三";
                s.operatorName = "admin";
                return Inventory::post(c, s, {}, {});
            }};
}

// Payable and paid are equal by default, so nothing stays open with the supplier. The supplier
// payment race overrides both paid and owed to get a debt it can settle.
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

// Each goods gets 2 pieces at 50, which is 100, so two goods make a total of 200. The order of the
// list is the order of the lines, and one race depends on it.
Counter receiptOf(const QString& id, QStringList goods)
{
    return {[=](DbConnection& c) {
                for (const QString& g : goods) addLine(c, id, g, Money(2), Money(50));
            },
            [=](DbConnection& c) {
                return Purchasing::postReceipt(c, purchaseSheet(id, Money(100) * Money(int(goods.size()))), {}, {});
            }};
}

Counter purchaseReturnOf(const QString& id, const QString& goods)
{
    return {[=](DbConnection& c) { addLine(c, id, goods, Money(1), Money(50)); },
            [=](DbConnection& c) { return Purchasing::postReturn(c, purchaseSheet(id, Money(50)), {}, {}); }};
}

// One piece back and one out at the same price leave a difference of 0, so the amounts of the
// sheet can keep their defaults.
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

// A loan carries its lines in the object itself, so there is nothing to write beforehand. The
// empty lambda is still needed, because run() calls `lines` for every counter and calling an unset
// std::function throws.
Counter loanOf(const QString& id, const QString& goods)
{
    return {[](DbConnection&) {},
            [=](DbConnection& c) {
                Lending::Loan l;
                l.id = id;
                l.date = kDay;
                l.customerId = "00001";
                l.customerName = "客户1";
                l.warehouse = kW1;
                l.handler = "张三";
                l.operatorName = "admin";
                l.lines.push_back({goods, "个", Money(1), QString(), QString(), QString(), QString()});
                return Lending::postLoan(c, l, {}, {});
            }};
}

// The voucher puts its whole 200 on one sale, the full price of the piece sold on credit in the
// race. A second voucher for the same sale therefore finds nothing left to settle.
Counter voucherFor(const QString& sale)
{
    return {[](DbConnection&) {},
            [=](DbConnection& c) {
                Receipts::Voucher v;
                v.customerId = "00001";
                v.date = kDay;
                v.time = "11:00:00";
                v.settlement = "现金";
                v.handler = "张三";
                v.receipt = Money(200);
                v.allocations.push_back({sale, Money(200), Money()});
                v.operatorName = "admin";
                return Receipts::postReceipt(c, v, QDateTime(kDay, QTime(11, 0)));
            }};
}

Counter paymentFor(const QString& receipt)
{
    return {[](DbConnection&) {},
            [=](DbConnection& c) {
                std::vector<SupplierPayment::OpenReceipt> open;
                // The open receipts are read inside `post`, after both counters have met, so each
                // one works from its own view of what is owed. Only the receipt named by the race
                // is kept, which makes it the entry at index 0 that is ticked below.
                for (const auto& r : SupplierPayment::openReceipts(c, "00001"))
                    if (r.id == receipt) open.push_back(r);
                SupplierPayment::PaymentAllocation a(open);
                a.setPayment(Money(100));
                a.tick(0, true);
                SupplierPayment::PaymentInput in;
                in.providerId = "00001";
                in.settlement = "现金";
                in.handler = "张三";
                in.date = kDay;
                // The amount is given twice, as text here and as the payment of the allocation
                // above, and the two must agree.
                in.amountText = "100";
                in.discountText = "0";
                in.useName = "admin";
                return SupplierPayment::postPayment(c, in, a, QDateTime(kDay, QTime(12, 0)));
            }};
}

Counter deletionOf(const QString& id)
{
    return {[](DbConnection&) {},
            [=](DbConnection& c) {
                const auto r = Sales::deleteDocument(c, id, "录错", "admin", QDateTime(kDay, QTime(13, 0)));
                // Deleting reports its outcome in a type of its own. Copying done, refusal and
                // error into a PostResult lets the race treat it like any other posting.
                Posting::PostResult out;
                out.posted = r.done;
                out.refusal = r.refusal;
                out.error = r.error;
                return out;
            }};
}

class PostingRaceTest : public ProcOnEngines {
protected:
    // The minimum price is 0 and the costing is the weighted average, so neither a price limit nor
    // a hand-typed cost gets in the way of a race.
    void goods(const QString& id)
    {
        db->execute("insert into PartBasic(P_ID,P_Name,P_Unit,P_A_Unit,Unit_Connec,P_Costing,P_RetailPrice,P_MinimumPrice,Kc_SP,"
                    "tc,Tc_Money,P_StopUse) values(:v0,:v0,'个','',:v1,'加权平均法',:v2,:v3,0,0,:v4,0)",
                    {id, Money(1), Money(100), Money(), Money()});
    }
    // Stock comes in through a real purchase at 50, so the books already agree before the counters
    // start. The document number must be new within the round.
    void stock(const QString& id, const QString& goods, int pieces, const QString& ware = kW1)
    {
        purchase(id, {{goods, Money(pieces), Money(50), Money(1), QString()}}, ware);
    }

    // This is the body of one counter's thread. It opens its connection, writes its lines, waits
    // for the other counter and only then posts, so the slow preparation does not spread the two
    // postings apart. An exception must not leave it, as that would end the whole program; its
    // text goes into error, which the test then reports.
    static Posting::PostResult run(const QString& path, const Counter& c, std::barrier<>& start)
    {
        Posting::PostResult r;
        bool arrived = false;
        try {
            DbConnection conn(path);
            c.lines(conn);
            start.arrive_and_wait();
            arrived = true;
            r = c.post(conn);
        } catch (const std::exception& e) {
            r.error = QString::fromUtf8(e.what());
            // A counter that fails before the barrier has to leave it, or the other would wait for
            // ever. Once it has passed, it must not count itself a second time, hence the flag.
            if (!arrived) start.arrive_and_drop();
        }
        return r;
    }
};

}  // namespace

// Every race is played on the same database. A round takes goods and document names of its own, so
// what earlier rounds left cannot decide its outcome but still takes part in the check of the
// books.
TEST_P(PostingRaceTest, TwoCountersSharingRows)
{
    // Both name helpers read this counter by reference. In round 3, g("A") gives R3A and n("CKa")
    // gives CKaR3.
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
             // Each warehouse holds one piece, so both transfers have something to move and both
             // must post. They touch the same two stock rows from opposite ends, which is where
             // two postings could block each other.
             goods(g("A"));
             stock(n("RKa"), g("A"), 1);
             stock(n("RKb"), g("A"), 1, kW2);
         },
         stockSheet(SheetKind::Transfer, n("DBa"), g("A"), kW1, kW2), stockSheet(SheetKind::Transfer, n("DBb"), g("A"), kW2, kW1), 2},
        {"purchase return/sale", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, purchaseReturnOf(n("THa"), g("A")),
         saleOf(n("CKb"), g("A")), 1},
        {"exchange/sale",
         [&] {
             // The exchange takes B back and gives A out. Only the single piece of A is contested,
             // so one of the two must lose.
             goods(g("A"));
             goods(g("B"));
             stock(n("RKa"), g("A"), 1);
             stock(n("RKb"), g("B"), 1);
         },
         exchangeOf(n("HHa"), g("B"), g("A")), saleOf(n("CKb"), g("A")), 1},
        {"loan/sale", [&] { goods(g("A")); stock(n("RKa"), g("A"), 1); }, loanOf(n("JHa"), g("A")), saleOf(n("CKb"), g("A")), 1},
        {"two receipts of the same goods in opposite orders",
         [&] {
             // One receipt lists A before B, the other B before A. If each held its first goods
             // and waited for the second, they would lock each other out, yet both have to post.
             // In the race after this one the goods has no stock yet, so both receipts arrive at
             // its very first posting.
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
             // The sale is made on the test's connection before the counters start, so both
             // vouchers find it finished.
             goods(g("A"));
             stock(n("RKa"), g("A"), 1);
             sale(n("CKa"), {{g("A"), Money(1), Money(200), Money(1), QString()}}, Money());
         },
         voucherFor(n("CKa")), voucherFor(n("CKa")), 1},
        {"two supplier payments for one receipt",
         [&] {
             goods(g("A"));
             // stock() is not used here because the receipt must stay unpaid: 2 pieces at 50 give
             // the 100 that both payments try to settle.
             addLine(*db, n("RKa"), g("A"), Money(2), Money(50));
             auto s = purchaseSheet(n("RKa"), Money(100));
             s.paid = Money();
             s.owed = Money(100);
             // Inside a lambda this assertion returns from the lambda only. The failure is
             // recorded, but the race still goes on.
             ASSERT_TRUE(Purchasing::postReceipt(*db, s, {}, {}).posted);
         },
         paymentFor(n("RKa")), paymentFor(n("RKa")), 1},
        {"two deletions of one sale",
         [&] {
             goods(g("A"));
             // Two pieces come in and one is sold, so a deletion puts one back. If both deletions
             // went through, the piece would return twice.
             stock(n("RKa"), g("A"), 2);
             sale(n("CKa"), {{g("A"), Money(1), Money(200), Money(1), QString()}}, Money());
         },
         deletionOf(n("CKa")), deletionOf(n("CKa")), 1},
    }; };
    // The table is built once here just to learn its length; the names in it belong to round 0,
    // which is never played.
    const size_t count = races().size();
    for (size_t i = 0; i < count; ++i) {
        // Each race is repeated because the two threads interleave differently from run to run.
        for (int again = 0; again < 3; ++again) {
            ++round;
            // The table is built after the round has moved on, so its names are new. It has to
            // outlive both threads, since `race` refers into it.
            const std::vector<Race> table = races();
            const Race& race = table[i];
            SCOPED_TRACE(race.name);
            race.arrange();
            // Each round needs a fresh barrier: a counter that dropped out lowers the expected
            // number for good.
            std::barrier start(2);
            Posting::PostResult ra, rb;
            // Each thread writes only its own result, and both are read after the joins, so they
            // need no lock.
            std::thread t1([&] { ra = run(dbPath(), race.first, start); });
            std::thread t2([&] { rb = run(dbPath(), race.second, start); });
            t1.join();
            t2.join();
            EXPECT_EQ(int(ra.posted) + int(rb.posted), race.posted)
                << (ra.refusal + ra.error + " / " + rb.refusal + rb.error).toStdString();
            // A counter that did not post must give a refusal, and error must be empty. A lock
            // conflict or a broken key that reached the user as an engine message would fail here,
            // even if the number of postings were right.
            for (const Posting::PostResult* r : {&ra, &rb}) {
                if (r->posted) continue;
                // The posting's own refusal, never an error of the engine.
                EXPECT_FALSE(r->refusal.isEmpty()) << r->error.toStdString();
                EXPECT_TRUE(r->error.isEmpty()) << r->error.toStdString();
            }
            // The books are checked after every round, not once at the end, so a failure names the
            // race and the repetition that caused it.
            expectBooksWhole(*db, std::string(race.name) + " round " + std::to_string(again));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PostingRaceTest, QUTOVU_ENGINES);
