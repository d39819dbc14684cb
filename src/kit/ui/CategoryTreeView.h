#pragma once
// A category tree (goods categories, customer types) shown in a tree view:
// one item per node with its code under Qt::UserRole and its row id under
// Qt::UserRole + 1.

#include "session/CategoryTree.h"

#include <QTreeWidget>

// Adds the tree's nodes to `view` (after what it already shows). With
// `editable`, every node but the root can be renamed in place.
inline void fillCategoryTree(QTreeWidget* view, const CategoryTree& tree, bool editable = false)
{
    struct Fill {
        bool editable;
        void operator()(QTreeWidgetItem* parent, QTreeWidget* view, const CategoryNode& n) const
        {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(view);
            item->setText(0, n.data.NoteName);
            item->setData(0, Qt::UserRole, n.data.Child_Num);
            item->setData(0, Qt::UserRole + 1, n.data.ID);
            if (editable && n.data.Child_Num != QLatin1String(CategoryTreeDb::kRootCode))
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            for (const auto& c : n.children) (*this)(item, view, *c);
        }
    };
    const Fill fill{editable};
    for (const auto& root : tree.roots()) fill(nullptr, view, *root);
}
