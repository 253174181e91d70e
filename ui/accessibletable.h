// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractItemModel>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tessaly::ui {

class AccessibleTableInterface;

// A table as keyboards and screen readers meet it: every row of `model` (not only those a view
// has made), one column per entry of `roles`, under the headers `columns`. It takes the focus
// and moves its current cell with the arrow keys, Page Up/Down, Home and End; the view drawn
// beneath it follows `currentRow`. Screen readers see a table with row, cell and column-header
// roles and the table interface, and hear the current cell as it moves.
class AccessibleTable : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QStringList columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(QStringList roles READ roles WRITE setRoles NOTIFY columnsChanged)
    // The table's name as a screen reader says it.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY titleChanged)
    // The view that draws the rows (a ListView); a row's cells are placed on its delegate.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(int currentRow READ currentRow WRITE setCurrentRow NOTIFY currentChanged)
    Q_PROPERTY(int currentColumn READ currentColumn WRITE setCurrentColumn NOTIFY currentChanged)
    // Rows moved by Page Up and Page Down.
    Q_PROPERTY(int pageRows READ pageRows WRITE setPageRows NOTIFY pageRowsChanged)

public:
    explicit AccessibleTable(QQuickItem *parent = nullptr);
    ~AccessibleTable() override;

    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    QStringList columns() const { return m_columns; }
    void setColumns(const QStringList &columns);
    QStringList roles() const { return m_roles; }
    void setRoles(const QStringList &roles);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString description() const { return m_description; }
    void setDescription(const QString &description);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);
    int currentColumn() const { return m_currentColumn; }
    void setCurrentColumn(int column);
    int pageRows() const { return m_pageRows; }
    void setPageRows(int rows);

    int rowCount() const;
    int columnCount() const { return int(m_columns.size()); }
    // The text of one cell, as shown.
    QString cellText(int row, int column) const;
    // Where a cell is drawn, in scene coordinates; empty while its row is not in view.
    QRectF cellRect(int row, int column) const;

    // The accessible interface, once made, to tell of changes.
    void setInterface(AccessibleTableInterface *iface) { m_interface = iface; }

signals:
    void modelChanged();
    void columnsChanged();
    void titleChanged();
    void viewChanged();
    void currentChanged();
    void pageRowsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void modelReset();
    void rowsChanged();
    void announceCurrent();

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    QStringList m_columns;
    QStringList m_roles;
    // The model's role of each column, looked up on first use: a model may name its roles only
    // once it has rows.
    mutable QList<int> m_roleIds;
    QString m_title;
    QString m_description;
    QPointer<QQuickItem> m_view;
    int m_currentRow = -1;
    int m_currentColumn = 0;
    int m_pageRows = 10;
    AccessibleTableInterface *m_interface = nullptr;
};

} // namespace tessaly::ui
