#pragma once
// Category trees kept in tables of one shape (Part_Class for goods
// categories, Customer_Type for customer types): every row names its parent
// by the parent's code (Father_Num = the parent's Child_Num, "0" at the top).

#include "core/Messages.h"
#include "db/DbConnection.h"

#include <QString>
#include <memory>
#include <vector>

// The record every tree node carries.
struct TTree_NodeDate {
    int ID = 0;
    QString Child_Num;
    QString NoteName;
    bool Folder = false;
    int FileType = 0;
};

struct CategoryNode {
    TTree_NodeDate data;
    CategoryNode* parent = nullptr;
    std::vector<std::unique_ptr<CategoryNode>> children;
};

// A whole tree built from the rows of a tree table, siblings in the order
// of the rows. A row whose parent is missing never appears; a cycle in
// Father_Num is cut (every code is placed at most once).
class CategoryTree {
public:
    void load(const ResultSet& rows);
    const std::vector<std::unique_ptr<CategoryNode>>& roots() const { return roots_; }
    CategoryNode* find(const QString& childNum) const;
    int nodeCount() const { return count_; }

private:
    std::vector<std::unique_ptr<CategoryNode>> roots_;
    int count_ = 0;
};

// Codes of the node's descendants, depth first, each as ",'code'".
QString CategoryDescendants(const CategoryNode& node);

namespace CategoryTreeDb {

// The two tree tables; any other name is refused.
bool isTreeTable(const QString& table);

// Adds "新类型" under the parent code ("0" for a top-level node). The code
// is one above both the highest row number and the highest code in use, so
// a code that another row still carries is never given again. False on any
// error (nothing is stored then).
bool addNode(DbConnection& db, const QString& table, const QString& parentCode, TTree_NodeDate& out);
bool rename(DbConnection& db, const QString& table, int id, const QString& name);
// Deletes the rows of all descendants (deepest first), then, with
// `includeSelf`, the node's own row. Raises the database's error.
void deleteSubtree(DbConnection& db, const QString& table, const CategoryNode& node, bool includeSelf);

// The editing operations as the goods and customer screens run them: the
// refusals are decided here, so that no screen can add under nothing or
// delete the root, a node with children or a category still in use.
struct CategoryOutcome {
    bool ok = false;
    QString text;  // what the screen shows when not ok (empty: nothing to say)
    QString caption;
    MessageService::Icon icon = MessageService::Icon::Information;
};

// The code of the "all" node that every tree keeps.
constexpr const char* kRootCode = "00000001";

// A new top-level node; "添加类型失败!" when it could not be stored.
CategoryOutcome addRoot(DbConnection& db, const QString& table, TTree_NodeDate& out);
// A new node under `parent`; "请先添加根类型!" while the table holds no node,
// "添加类型失败!" when it could not be stored. No parent: nothing happens.
CategoryOutcome addChild(DbConnection& db, const QString& table, const CategoryNode* parent, TTree_NodeDate& out);
// The node's new name; "修改类型失败!" when it could not be stored.
CategoryOutcome renameNode(DbConnection& db, const QString& table, int id, const QString& name);

// The question a delete asks first ("是否要删除该类型?", default No).
bool confirmDelete();
// Why the node may not be deleted, in this order: it has children (in the
// view or in the table), it is the root, goods (Part_Class: a PartBasic row
// of that P_Specifications) or customers (Customer_Type: a CustomerBasic
// row of that C_Type) carry its code. ok when it may go.
CategoryOutcome checkDelete(DbConnection& db, const QString& table, const CategoryNode& node);
// checkDelete, then the node's descendants and its own row in one unit.
// Database errors reach the caller.
CategoryOutcome deleteNode(DbConnection& db, const QString& table, const CategoryNode& node);

// Shows the outcome's text, when there is one, through the message service.
void report(const CategoryOutcome& outcome);

}  // namespace CategoryTreeDb
