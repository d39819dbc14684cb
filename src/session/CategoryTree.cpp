/*
 * Builds category trees in memory from table rows and runs the edits on the tables behind them.
 * The tree and the database are separate: an edit changes rows only, so the tree shows it once it
 * is loaded again or changed by the caller. The low-level functions report failure as false or by
 * exception, and the functions above them turn refusals into an outcome that report() can show.
 * Table names are joined into the SQL text, so they are first checked against the two known
 * tables.
 */
#include "CategoryTree.h"

#include <QHash>
#include <QSet>

// Without a parent or code column the tree stays empty; the other columns are optional and leave
// default values. Loading destroys the previous nodes, so pointers from find() end here.
void CategoryTree::load(const ResultSet& rows)
{
    roots_.clear();
    count_ = 0;
    const int cId = rows.indexOf(QStringLiteral("ID"));
    const int cFather = rows.indexOf(QStringLiteral("Father_Num"));
    const int cChild = rows.indexOf(QStringLiteral("Child_Num"));
    const int cName = rows.indexOf(QStringLiteral("NoteName"));
    const int cFolder = rows.indexOf(QStringLiteral("Folder"));
    const int cType = rows.indexOf(QStringLiteral("FileType"));
    if (cFather < 0 || cChild < 0) return;

    // Grouping the rows first lets the walk look up a parent's children instead of scanning all
    // rows for each node. Two rows naming each other as parent are never reached from "0", so
    // neither appears.
    QHash<QString, std::vector<int>> byParent;  // parent code -> rows in order
    for (int r = 0; r < rows.rowCount(); ++r) byParent[rows.at(r, cFather).toString().trimmed()].push_back(r);

    QSet<QString> placed;
    // Iterative depth-first walk so that a deep or cyclic table cannot
    // overflow the stack or loop.
    struct Pending {
        QString code;
        CategoryNode* parent;
    };
    std::vector<Pending> stack{{QStringLiteral("0"), nullptr}};
    // The top code counts as placed, so a row whose own code is "0" cannot become a node and start
    // the top level again.
    placed.insert(QStringLiteral("0"));
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        auto it = byParent.constFind(p.code);
        if (it == byParent.constEnd()) continue;
        std::vector<Pending> next;
        for (int r : it.value()) {
            const QString code = rows.at(r, cChild).toString().trimmed();
            if (placed.contains(code)) continue;
            placed.insert(code);
            auto node = std::make_unique<CategoryNode>();
            node->data.ID = cId >= 0 ? int(rows.at(r, cId).toInt()) : 0;
            node->data.Child_Num = code;
            node->data.NoteName = cName >= 0 ? rows.at(r, cName).toString().trimmed() : QString();
            node->data.Folder = cFolder >= 0 && rows.at(r, cFolder).toBool();
            node->data.FileType = cType >= 0 ? int(rows.at(r, cType).toInt()) : 0;
            node->parent = p.parent;
            // Taken before the move: the node stays at its heap address even when the vector
            // owning it grows.
            CategoryNode* raw = node.get();
            if (p.parent) p.parent->children.push_back(std::move(node));
            else roots_.push_back(std::move(node));
            ++count_;
            next.push_back({code, raw});
        }
        // Children of earlier siblings first.
        for (auto n = next.rbegin(); n != next.rend(); ++n) stack.push_back(*n);
    }
}

// Loaded codes are trimmed but the argument is not, so a code with padding finds nothing. The tree
// keeps ownership of the result.
CategoryNode* CategoryTree::find(const QString& childNum) const
{
    std::vector<CategoryNode*> stack;
    for (const auto& r : roots_) stack.push_back(r.get());
    while (!stack.empty()) {
        CategoryNode* n = stack.back();
        stack.pop_back();
        if (n->data.Child_Num == childNum) return n;
        for (const auto& c : n->children) stack.push_back(c.get());
    }
    return nullptr;
}

// The node's own code is left out. Children 00000002 (with child 00000005) and 00000003 give
// ",'00000002','00000005','00000003'"; a leaf gives an empty string.
QString CategoryDescendants(const CategoryNode& node)
{
    QString out;
    for (const auto& c : node.children) {
        out += QStringLiteral(",'") + c->data.Child_Num + QLatin1Char('\'');
        out += CategoryDescendants(*c);
    }
    return out;
}

namespace CategoryTreeDb {

bool isTreeTable(const QString& table)
{
    return table.compare(QLatin1String("Part_Class"), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String("Customer_Type"), Qt::CaseInsensitive) == 0;
}

bool addNode(DbConnection& db, const QString& table, const QString& parentCode, TTree_NodeDate& out)
{
    if (!isTreeTable(table)) return false;
    try {
        DbConnection::Savepoint sp(db);
        const int64_t maxId = db.scalar(QStringLiteral("select coalesce(max(ID),0) from ") + table).toInt();
        int64_t maxCode = 0;
        const ResultSet codes = db.select(QStringLiteral("select Child_Num from ") + table);
        for (int r = 0; r < codes.rowCount(); ++r) {
            bool ok = false;
            // Codes are text, so they are compared as numbers here; one that is not a number is
            // passed over.
            const qlonglong n = codes.at(r, 0).toString().trimmed().toLongLong(&ok);
            if (ok && n > maxCode) maxCode = n;
        }
        const int64_t next = std::max(maxId, maxCode) + 1;
        out = TTree_NodeDate();
        // With highest ID 7 and highest code 00000012 the new code is 00000013. Eight digits is a
        // minimum width; a longer number is not cut.
        out.Child_Num = QStringLiteral("%1").arg(next, 8, 10, QLatin1Char('0'));
        out.NoteName = QStringLiteral("新类型");
        out.Folder = true;
        db.execute(QStringLiteral("insert into ") + table +
                       QStringLiteral("(Father_Num,Child_Num,NoteName,Folder,FileType) values(:v0,:v1,:v2,:v3,:v4)"),
                   {parentCode, out.Child_Num, out.NoteName, false, 0});
        // The row number exists only after the insert.
        out.ID = int(db.lastInsertRowId());
        sp.release();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool rename(DbConnection& db, const QString& table, int id, const QString& name)
{
    if (!isTreeTable(table)) return false;
    try {
        db.execute(QStringLiteral("update ") + table + QStringLiteral(" set NoteName=:v0 where ID=:v1"), {name, id});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Follows the children held in memory, not those in the table, and opens no transaction itself; a
// caller that needs all or nothing must wrap it, as deleteNode does.
void deleteSubtree(DbConnection& db, const QString& table, const CategoryNode& node, bool includeSelf)
{
    if (!isTreeTable(table)) throw DbError(QStringLiteral("不是类型表: ") + table);
    for (const auto& c : node.children) deleteSubtree(db, table, *c, true);
    if (includeSelf) db.execute(QStringLiteral("delete from ") + table + QStringLiteral(" where ID=:v0"), {node.data.ID});
}

namespace {

const QString kInfoCaption = QStringLiteral("信息提示");

CategoryOutcome done()
{
    CategoryOutcome o;
    o.ok = true;
    return o;
}

CategoryOutcome refused(const QString& text, const QString& caption = kInfoCaption,
                        MessageService::Icon icon = MessageService::Icon::Information)
{
    CategoryOutcome o;
    o.text = text;
    o.caption = caption;
    o.icon = icon;
    return o;
}

bool isGoodsTable(const QString& table) { return table.compare(QLatin1String("Part_Class"), Qt::CaseInsensitive) == 0; }

}  // namespace

CategoryOutcome addRoot(DbConnection& db, const QString& table, TTree_NodeDate& out)
{
    if (!addNode(db, table, QStringLiteral("0"), out))
        return refused(QStringLiteral("添加类型失败!"), kInfoCaption, MessageService::Icon::Error);
    return done();
}

CategoryOutcome addChild(DbConnection& db, const QString& table, const CategoryNode* parent, TTree_NodeDate& out)
{
    // Checked before the count below, which already puts the table name into SQL.
    if (!isTreeTable(table)) return refused(QStringLiteral("添加类型失败!"), kInfoCaption, MessageService::Icon::Error);
    bool empty = true;
    try {
        empty = db.scalar(QStringLiteral("select count(*) from ") + table).toInt() == 0;
    } catch (const std::exception&) {
        return refused(QStringLiteral("添加类型失败!"), kInfoCaption, MessageService::Icon::Error);
    }
    if (empty) return refused(QStringLiteral("请先添加根类型!"));
    // Neither ok nor a text, so report() stays silent.
    if (!parent) return CategoryOutcome{};
    if (!addNode(db, table, parent->data.Child_Num, out))
        return refused(QStringLiteral("添加类型失败!"), kInfoCaption, MessageService::Icon::Error);
    return done();
}

CategoryOutcome renameNode(DbConnection& db, const QString& table, int id, const QString& name)
{
    if (!rename(db, table, id, name)) return refused(QStringLiteral("修改类型失败!"));
    return done();
}

bool confirmDelete() { return messages().question(QStringLiteral("是否要删除该类型?")); }

CategoryOutcome checkDelete(DbConnection& db, const QString& table, const CategoryNode& node)
{
    if (!isTreeTable(table)) throw DbError(QStringLiteral("不是类型表: ") + table);
    const QString code = node.data.Child_Num.trimmed();
    // The loaded tree may be older than the table, so the table is asked as well, though only when
    // the tree shows no children.
    const bool hasChildren =
        !node.children.empty() ||
        db.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where trim(Father_Num)=:v0"), {code})
                .toInt() > 0;
    if (hasChildren) return refused(QStringLiteral("该类型下有子类型不能删除!"));
    // Reached only by a root without children; one with children gets the message above.
    if (code == QLatin1String(kRootCode)) return refused(QStringLiteral("该类型不能删除!"));
    const QString info = QStringLiteral("系统信息");
    if (isGoodsTable(table)) {
        if (db.scalar(QStringLiteral("select count(*) from PartBasic where P_Specifications=:v0"), {code}).toInt() > 0)
            return refused(QStringLiteral("该类型下有商品，不能删除！"), info);
    } else if (db.scalar(QStringLiteral("select count(*) from CustomerBasic where C_Type=:v0"), {code}).toInt() > 0) {
        return refused(QStringLiteral("该类型下有客户，不能删除！"), info);
    }
    return done();
}

CategoryOutcome deleteNode(DbConnection& db, const QString& table, const CategoryNode& node)
{
    CategoryOutcome out;
    // Check and delete share one unit. A refusal is not an exception: the unit ends normally with
    // nothing deleted, and the reason leaves through the captured outcome. Since a node with
    // children is refused, the delete comes down to the node's own row.
    asUnit(db, [&] {
        out = checkDelete(db, table, node);
        if (out.ok) deleteSubtree(db, table, node, true);
    });
    return out;
}

void report(const CategoryOutcome& outcome)
{
    if (!outcome.ok && !outcome.text.isEmpty()) messages().show(outcome.text, outcome.caption, outcome.icon);
}

}  // namespace CategoryTreeDb
