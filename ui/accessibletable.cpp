// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/accessibletable.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QHash>
#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>

namespace tessaly::ui {

namespace {

// The accessible parent of an item: its nearest ancestor that is accessible, else its window.
QAccessibleInterface *accessibleParent(const QQuickItem *item)
{
    // The walk starts at the parent, so the item is not its own answer, and ancestors without an
    // interface are passed over.
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(up))
            return iface;
    }
    return item->window() ? QAccessible::queryAccessibleInterface(item->window()) : nullptr;
}

// Searches depth first and returns the first match, so a cell wrapped in layout items is found
// too. The row itself is not tested. Null means that no descendant carries the mark.
const QQuickItem *columnItem(const QQuickItem *row, int column)
{
    for (const QQuickItem *child : row->childItems()) {
        // An item without `tableColumn` gives an invalid QVariant, which toInt() would turn into
        // 0; without the isValid() test every unmarked item would pass for column 0.
        const QVariant marked = child->property("tableColumn");
        if (marked.isValid() && marked.toInt() == column)
            return child;
        if (const QQuickItem *found = columnItem(child, column))
            return found;
    }
    return nullptr;
}

// Turns scene coordinates into global ones. An empty rectangle stays empty instead of gaining a
// screen position, which is how a cell's state() learns that it is out of view.
QRect toScreen(const QQuickItem *item, const QRectF &sceneRect)
{
    if (!item->window() || sceneRect.isEmpty())
        return {};
    const QPoint topLeft = item->window()->mapToGlobal(sceneRect.topLeft().toPoint());
    return QRect(topLeft, sceneRect.size().toSize());
}

} // namespace

// One cell of the table, or one column header (row -1). Cells have no object of their own;
// they read the model live, so a cell stays right while its row holds the same place.
class AccessibleTableCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    AccessibleTableCell(AccessibleTable *table, int row, int column) : m_table(table), m_row(row), m_column(column) {}

    bool isValid() const override
    {
        // Lower bounds are not tested here: cell() refuses them before a cell is made, and -1 must
        // pass as the header row. The counts are read afresh, so a cell past the end of a shrunken
        // model turns invalid by itself.
        return m_table && m_column < m_table->columnCount() && m_row < m_table->rowCount();
    }
    // Having no QObject, a cell is not found through one; cell() registers it by hand and
    // dropCells() releases it by its id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_table ? m_table->window() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_table ? QAccessible::queryAccessibleInterface(m_table) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return m_row < 0 ? m_table->columns().value(m_column) : m_table->cellText(m_row, m_column);
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (m_row < 0) {
            // The headers stand over the columns at the top of the table.
            const qreal width = m_table->width() / std::max(1, m_table->columnCount());
            // The columns share the width equally: in a table 600 wide with four columns, header 2
            // starts at 300 and is 150 wide. The height of 1 is needed because toScreen() gives
            // nothing for an empty rectangle.
            return toScreen(m_table, m_table->mapRectToScene(QRectF(m_column * width, 0, width, 1)));
        }
        return toScreen(m_table, m_table->cellRect(m_row, m_column));
    }
    QAccessible::Role role() const override { return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (m_row < 0)
            return s;
        s.focusable = true;
        s.selectable = true;
        const bool current = m_row == m_table->currentRow() && m_column == m_table->currentColumn();
        s.selected = current;
        // The current cell stays selected when the focus goes elsewhere, but is focused only while
        // the table has the focus.
        s.focused = current && m_table->hasActiveFocus();
        s.active = current;
        // The rectangle is empty both for a row that has no visible delegate and for one scrolled
        // out of the frame.
        s.invisible = rect().isEmpty();
        s.offscreen = s.invisible;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters: the table-cell base lies at another address in the object than the
        // first base, and the caller reads the void pointer as exactly the type it asked for.
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    // Guarded, because a client may still hold the cell when the table goes; the pointer is then
    // null and isValid() fails.
    QPointer<AccessibleTable> m_table;
    int m_row;
    int m_column;
};

// Presents an AccessibleTable to the accessibility layer. Names, state and selection are read from
// the item at each call, while cells are made on demand by cell() and kept until dropCells(), so
// one position keeps one object between changes of the rows. The item holds a plain pointer back
// to this object, set in the constructor and cleared in the destructor.
class AccessibleTableInterface : public QAccessibleObject, public QAccessibleTableInterface {
public:
    explicit AccessibleTableInterface(AccessibleTable *table) : QAccessibleObject(table) { table->setInterface(this); }
    ~AccessibleTableInterface() override
    {
        // The item may be gone already, and object() is then null. The cells are dropped either
        // way, since they live in QAccessible's registry and would otherwise stay there.
        if (auto *table = this->table())
            table->setInterface(nullptr);
        dropCells();
    }

    AccessibleTable *table() const { return static_cast<AccessibleTable *>(object()); }

    // The cell at (row, column), row -1 for the column headers; made once and kept.
    QAccessibleInterface *cell(int row, int column) const
    {
        // Row -1 passes even when the model has no rows, so an empty table still has its headers.
        if (column < 0 || column >= table()->columnCount() || row < -1 || row >= table()->rowCount())
            return nullptr;
        // The row plus one fills the upper 32 bits, which makes the header row 0 instead of a
        // negative number, and the column fills the lower 32. Header 2 has the key 2; row 0,
        // column 2 has 4294967298.
        const quint64 key = (quint64(quint32(row + 1)) << 32) | quint32(column);
        if (const auto found = m_cells.constFind(key); found != m_cells.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto *made = new AccessibleTableCell(table(), row, column);
        // Registering hands the cell to QAccessible, which deletes it when dropCells() gives back
        // the id.
        m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Forgets every cell, for when rows come, go or move.
    void dropCells()
    {
        // The ids are copied and the hash is emptied before the first deletion, so no lookup can
        // meet the id of a deleted cell.
        const auto ids = m_cells.values();
        m_cells.clear();
        for (const QAccessible::Id id : ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::Role role() const override { return QAccessible::Table; }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return table()->title();
        case QAccessible::Description:
            return table()->description();
        default:
            return {};
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.focused = table()->hasActiveFocus();
        s.invisible = !table()->isVisible();
        s.readOnly = true;
        return s;
    }
    QRect rect() const override
    {
        return toScreen(table(), table()->mapRectToScene(QRectF(0, 0, table()->width(), table()->height())));
    }
    QWindow *window() const override { return table()->window(); }
    QAccessibleInterface *parent() const override { return accessibleParent(table()); }

    // The header row first, then the rows in order, each left to right.
    int childCount() const override { return (table()->rowCount() + 1) * table()->columnCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int columns = table()->columnCount();
        // Without columns the division below would be by zero.
        if (columns == 0 || index < 0)
            return nullptr;
        // The division counts the header row as 0, hence the minus one. With three columns, index
        // 2 is row -1, column 2, and index 7 is row 7 / 3 - 1 = 1, column 7 % 3 = 1. An index past
        // the end fails the bounds test in cell().
        return cell(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || child->parent() != this)
            return -1;
        auto *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
        if (!cell)
            return -1;
        // The inverse of child(): with three columns, row 1, column 1 gives (1 + 1) * 3 + 1 = 7.
        return (cell->rowIndex() + 1) * table()->columnCount() + cell->columnIndex();
    }
    QAccessibleInterface *focusChild() const override
    {
        return table()->hasActiveFocus() ? cell(table()->currentRow(), table()->currentColumn()) : nullptr;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this) : nullptr;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // The table interface counts data rows only, so -1 is refused here although cell() takes it;
    // headers are reached through child() and columnHeaderCells().
    QAccessibleInterface *cellAt(int row, int column) const override { return row < 0 ? nullptr : cell(row, column); }
    int columnCount() const override { return table()->columnCount(); }
    int rowCount() const override { return table()->rowCount(); }
    QString columnDescription(int column) const override { return table()->columns().value(column); }
    QString rowDescription(int) const override { return {}; }

    // The current cell is the selection.
    int selectedCellCount() const override { return table()->currentRow() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        if (QAccessibleInterface *current = cellAt(table()->currentRow(), table()->currentColumn()))
            return {current};
        return {};
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int row) override
    {
        // Selecting a row moves the current cell there and keeps its column. A row past the end is
        // clamped to the last one, and the comparison then reports failure.
        table()->setCurrentRow(row);
        return table()->currentRow() == row;
    }
    bool selectColumn(int column) override
    {
        table()->setCurrentColumn(column);
        return table()->currentColumn() == column;
    }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override { dropCells(); }

private:
    // Filled by const methods, hence mutable. It holds ids, not pointers, under the keys that
    // cell() packs.
    mutable QHash<quint64, QAccessible::Id> m_cells;
};

// Defined outside the class because it calls cell(), which needs the complete
// AccessibleTableInterface.
QList<QAccessibleInterface *> AccessibleTableCell::columnHeaderCells() const
{
    if (!isValid() || m_row < 0)
        return {};
    // The cast relies on accessibleTableFactory() below, which makes this type for an
    // AccessibleTable.
    auto *tableIface = static_cast<AccessibleTableInterface *>(QAccessible::queryAccessibleInterface(m_table));
    return {tableIface->cell(-1, m_column)};
}

namespace {

QAccessibleInterface *accessibleTableFactory(const QString &className, QObject *object)
{
    // Qt asks with the name of the object's class and then of its base classes, so QML types
    // derived from AccessibleTable are served too. Null leaves the object to other factories.
    if (className == QLatin1String(AccessibleTable::staticMetaObject.className()))
        return new AccessibleTableInterface(static_cast<AccessibleTable *>(object));
    return nullptr;
}

} // namespace

AccessibleTable::AccessibleTable(QQuickItem *parent) : QQuickItem(parent)
{
    // The static runs the lambda once per process, with the first table, which puts the factory in
    // place before a table can be asked for its interface.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleTableFactory);
        return true;
    }();
    Q_UNUSED(installed)
    setActiveFocusOnTab(true);
    setFlag(ItemIsFocusScope, false);
}

AccessibleTable::~AccessibleTable()
{
    if (m_interface)
        m_interface->dropCells();
}

void AccessibleTable::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    // The stored handles cut just these connections; left in place, signals of the old model would
    // go on resetting a table that no longer shows it.
    for (const auto &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (model) {
        // A layout change such as a sort does not say here which row went where, so it is treated
        // as a full reset. Inserted, removed and moved rows only drop the cells and check the
        // current row.
        m_modelConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, &AccessibleTable::modelReset),
            connect(model, &QAbstractItemModel::layoutChanged, this, &AccessibleTable::modelReset),
            connect(model, &QAbstractItemModel::rowsInserted, this, &AccessibleTable::rowsChanged),
            connect(model, &QAbstractItemModel::rowsRemoved, this, &AccessibleTable::rowsChanged),
            connect(model, &QAbstractItemModel::rowsMoved, this, &AccessibleTable::rowsChanged),
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &from, const QModelIndex &to) {
                        // With no client listening, the loop would only make cells that nobody
                        // reads.
                        if (!m_interface || !QAccessible::isActive())
                            return;
                        for (int row = from.row(); row <= to.row(); ++row) {
                            // The signal's list of roles is not taken, so each column of a changed
                            // row is announced. A cell's text is its name, hence the name event.
                            for (int column = 0; column < columnCount(); ++column) {
                                if (QAccessibleInterface *cell = m_interface->cell(row, column)) {
                                    QAccessibleEvent event(cell, QAccessible::NameChanged);
                                    QAccessible::updateAccessibility(&event);
                                }
                            }
                        }
                    }),
        };
    }
    // Role numbers belong to one model. They are cleared before modelReset(), because a client
    // told of the reset may read cell texts at once.
    m_roleIds.clear();
    modelReset();
    emit modelChanged();
}

void AccessibleTable::setColumns(const QStringList &columns)
{
    if (m_columns == columns)
        return;
    m_columns = columns;
    // Child indexes depend on the number of columns, so cells made for the old headers are dropped
    // before the change is signalled.
    modelReset();
    emit columnsChanged();
}

void AccessibleTable::setRoles(const QStringList &roles)
{
    m_roles = roles;
    m_roleIds.clear();
    emit columnsChanged();
}

void AccessibleTable::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    if (m_interface && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    emit titleChanged();
}

void AccessibleTable::setDescription(const QString &description)
{
    if (m_description == description)
        return;
    m_description = description;
    emit titleChanged();
}

void AccessibleTable::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    emit viewChanged();
}

void AccessibleTable::setCurrentRow(int row)
{
    // No rows gives -1, meaning no current row, and is tested first because std::clamp needs an
    // upper bound not below the lower. Callers may overshoot: with 20 rows, 20 becomes 19 and -1
    // becomes 0.
    row = rowCount() == 0 ? -1 : std::clamp(row, 0, rowCount() - 1);
    if (m_currentRow == row)
        return;
    m_currentRow = row;
    // Signalled before the announcement, so a view bound to `currentRow` can scroll to the row
    // before the screen reader asks where the cell is.
    emit currentChanged();
    announceCurrent();
}

void AccessibleTable::setCurrentColumn(int column)
{
    // The inner max keeps the range valid without columns. Unlike the row, the column has no value
    // for none and rests at 0.
    column = std::clamp(column, 0, std::max(0, columnCount() - 1));
    if (m_currentColumn == column)
        return;
    m_currentColumn = column;
    emit currentChanged();
    announceCurrent();
}

void AccessibleTable::setPageRows(int rows)
{
    if (m_pageRows == rows)
        return;
    m_pageRows = rows;
    emit pageRowsChanged();
}

int AccessibleTable::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

QString AccessibleTable::cellText(int row, int column) const
{
    if (!m_model || column < 0 || column >= m_roles.size())
        return {};
    if (m_roleIds.size() != m_roles.size()) {
        const auto names = m_model->roleNames();
        m_roleIds.clear();
        for (const QString &role : m_roles)
            m_roleIds.append(names.key(role.toUtf8(), -1));
        // Roles the model does not name yet are looked up again next time.
        if (m_roleIds.contains(-1)) {
            // An incomplete lookup serves this one call and is then thrown away. With the ids
            // {257, -1}, column 0 is read and column 1 is blank, and the next call looks both up
            // again.
            const int id = m_roleIds.at(column);
            m_roleIds.clear();
            if (id < 0)
                return {};
            return m_model->data(m_model->index(row, 0), id).toString();
        }
    }
    // The table's columns are roles of the model's column 0, not columns of the model.
    return m_model->data(m_model->index(row, 0), m_roleIds.at(column)).toString();
}

QRectF AccessibleTable::cellRect(int row, int column) const
{
    if (!m_view || columnCount() == 0)
        return {};
    // A list view's rows are in its content item; a column of rows holds them itself.
    auto *content = m_view->property("contentItem").value<QQuickItem *>();
    const auto rows = (content ? content : m_view.data())->childItems();
    // Delegates need not lie among the children in row order, and hidden ones may linger there, so
    // a row is known by its `index` and by being visible.
    const auto found = std::find_if(rows.begin(), rows.end(), [row](QQuickItem *item) {
        const QVariant index = item->property("index");
        return index.isValid() && index.toInt() == row && item->isVisible();
    });
    if (found == rows.end())
        return {};
    QRectF cell;
    // A row may mark its cells with `tableColumn`; else its columns share its width.
    if (const QQuickItem *marked = columnItem(*found, column))
        cell = marked->mapRectToScene(QRectF(0, 0, marked->width(), marked->height()));
    else {
        const qreal width = (*found)->width() / columnCount();
        cell = (*found)->mapRectToScene(QRectF(column * width, 0, width, (*found)->height()));
    }
    // A row scrolled out of the view's frame is not shown.
    const QRectF frame = m_view->mapRectToScene(QRectF(0, 0, m_view->width(), m_view->height()));
    // A row partly in view is cut to its visible part; one wholly outside gives an empty
    // rectangle.
    return cell.intersected(frame);
}

void AccessibleTable::keyPressEvent(QKeyEvent *event)
{
    // Shift, Alt and Meta combinations are left to others. Ctrl and the keypad flag pass, but do
    // not change what a key does.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    const int rows = rowCount();
    const int row = m_currentRow;
    switch (event->key()) {
    case Qt::Key_Up:
        // The steps are not checked here, since setCurrentRow() clamps. With no current row, -1,
        // Down gives row 0, and Up gives -2, which also ends at 0.
        setCurrentRow(row - 1);
        break;
    case Qt::Key_Down:
        setCurrentRow(row + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentRow(row - m_pageRows);
        break;
    case Qt::Key_PageDown:
        setCurrentRow(row + m_pageRows);
        break;
    case Qt::Key_Home:
        setCurrentRow(0);
        break;
    case Qt::Key_End:
        setCurrentRow(rows - 1);
        break;
    case Qt::Key_Left:
        setCurrentColumn(m_currentColumn - 1);
        break;
    case Qt::Key_Right:
        setCurrentColumn(m_currentColumn + 1);
        break;
    default:
        event->ignore();
        return;
    }
    // Accepted even when the cell was at the edge and did not move, so the key does not go on to
    // the parent item.
    event->accept();
}

void AccessibleTable::focusInEvent(QFocusEvent *event)
{
    QQuickItem::focusInEvent(event);
    // setCurrentRow() announces only a change, so when a row is current already the cell has to be
    // announced directly for the user to hear where the focus landed.
    if (m_currentRow < 0 && rowCount() > 0)
        setCurrentRow(0);
    else
        announceCurrent();
}

void AccessibleTable::modelReset()
{
    if (m_interface) {
        // Old cells go before the event, so a client that answers by reading the table is given
        // new ones.
        m_interface->dropCells();
        if (QAccessible::isActive()) {
            QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&event);
        }
    }
    rowsChanged();
}

void AccessibleTable::rowsChanged()
{
    // A cell stands for a position, not for a record; after rows shift, a kept one would speak for
    // different data under the same id.
    if (m_interface)
        m_interface->dropCells();
    // The current row keeps its place where it still exists.
    if (m_currentRow >= rowCount() || (m_currentRow < 0 && hasActiveFocus()))
        setCurrentRow(m_currentRow);
}

void AccessibleTable::announceCurrent()
{
    // A Focus event sent while the focus is elsewhere would draw the screen reader away from where
    // the user is.
    if (!hasActiveFocus() || !QAccessible::isActive() || m_currentRow < 0)
        return;
    // The query makes the interface if there is none yet, and its constructor then fills
    // m_interface.
    auto *iface = static_cast<AccessibleTableInterface *>(QAccessible::queryAccessibleInterface(this));
    if (QAccessibleInterface *cell = iface ? iface->cell(m_currentRow, m_currentColumn) : nullptr) {
        QAccessibleEvent event(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace tessaly::ui
